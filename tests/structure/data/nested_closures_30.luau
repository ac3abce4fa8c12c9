-- 30 nested local functions, each returning a call of the next; level 2 inlines them into one another.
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
                                        local function g11()
                                            local v11 = v10 + 1
                                            local function g12()
                                                local v12 = v11 + 1
                                                local function g13()
                                                    local v13 = v12 + 1
                                                    local function g14()
                                                        local v14 = v13 + 1
                                                        local function g15()
                                                            local v15 = v14 + 1
                                                            local function g16()
                                                                local v16 = v15 + 1
                                                                local function g17()
                                                                    local v17 = v16 + 1
                                                                    local function g18()
                                                                        local v18 = v17 + 1
                                                                        local function g19()
                                                                            local v19 = v18 + 1
                                                                            local function g20()
                                                                                local v20 = v19 + 1
                                                                                local function g21()
                                                                                    local v21 = v20 + 1
                                                                                    local function g22()
                                                                                        local v22 = v21 + 1
                                                                                        local function g23()
                                                                                            local v23 = v22 + 1
                                                                                            local function g24()
                                                                                                local v24 = v23 + 1
                                                                                                local function g25()
                                                                                                    local v25 = v24 + 1
                                                                                                    local function g26()
                                                                                                        local v26 = v25 + 1
                                                                                                        local function g27()
                                                                                                            local v27 = v26 + 1
                                                                                                            local function g28()
                                                                                                                local v28 = v27 + 1
                                                                                                                local function g29()
                                                                                                                    local v29 = v28 + 1
                                                                                                                    local function g30()
                                                                                                                        local v30 = v29 + 1
                                                                                                                        return v30
                                                                                                                    end
                                                                                                                    return g30()
                                                                                                                end
                                                                                                                return g29()
                                                                                                            end
                                                                                                            return g28()
                                                                                                        end
                                                                                                        return g27()
                                                                                                    end
                                                                                                    return g26()
                                                                                                end
                                                                                                return g25()
                                                                                            end
                                                                                            return g24()
                                                                                        end
                                                                                        return g23()
                                                                                    end
                                                                                    return g22()
                                                                                end
                                                                                return g21()
                                                                            end
                                                                            return g20()
                                                                        end
                                                                        return g19()
                                                                    end
                                                                    return g18()
                                                                end
                                                                return g17()
                                                            end
                                                            return g16()
                                                        end
                                                        return g15()
                                                    end
                                                    return g14()
                                                end
                                                return g13()
                                            end
                                            return g12()
                                        end
                                        return g11()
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
