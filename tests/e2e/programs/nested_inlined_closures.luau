-- Nested local functions, each returning a call of the next, that the optimiser inlines into one another.
local v0 = tonumber("1")
local function g1()
    local v1 = v0 + 1
    local function g2()
        local v2 = v1 + 1
        local function g3()
            local v3 = v2 + 1
            local function g4()
                local v4 = v3 + 1
                local function g5()
                    local v5 = v4 + 1
                    local function g6()
                        local v6 = v5 + 1
                        local function g7()
                            local v7 = v6 + 1
                            local function g8()
                                local v8 = v7 + 1
                                local function g9()
                                    local v9 = v8 + 1
                                    local function g10()
                                        local v10 = v9 + 1
                                        return v10
                                    end
                                    return g10()
                                end
                                return g9()
                            end
                            return g8()
                        end
                        return g7()
                    end
                    return g6()
                end
                return g5()
            end
            return g4()
        end
        return g3()
    end
    return g2()
end
print(g1())
print("done")
