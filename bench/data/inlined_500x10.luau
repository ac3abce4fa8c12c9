-- 500 small local functions, each inlined 10 times (5,000 call sites), in blocks of 10
--!optimize 2
local acc = tonumber("1")
do
  local function g0(a, b) return a + b * 2 end
  acc = g0(acc, 1) % 1000
  acc = g0(acc, 2) % 1000
  acc = g0(acc, 3) % 1000
  acc = g0(acc, 4) % 1000
  acc = g0(acc, 5) % 1000
  acc = g0(acc, 6) % 1000
  acc = g0(acc, 7) % 1000
  acc = g0(acc, 8) % 1000
  acc = g0(acc, 9) % 1000
  acc = g0(acc, 10) % 1000
end
do
  local function g1(a, b) return (a - 3) * b end
  acc = g1(acc, 1) % 1000
  acc = g1(acc, 2) % 1000
  acc = g1(acc, 3) % 1000
  acc = g1(acc, 4) % 1000
  acc = g1(acc, 5) % 1000
  acc = g1(acc, 6) % 1000
  acc = g1(acc, 7) % 1000
  acc = g1(acc, 8) % 1000
  acc = g1(acc, 9) % 1000
  acc = g1(acc, 10) % 1000
end
do
  local function g2(a, b) return a // 4 + b % 4 end
  acc = g2(acc, 1) % 1000
  acc = g2(acc, 2) % 1000
  acc = g2(acc, 3) % 1000
  acc = g2(acc, 4) % 1000
  acc = g2(acc, 5) % 1000
  acc = g2(acc, 6) % 1000
  acc = g2(acc, 7) % 1000
  acc = g2(acc, 8) % 1000
  acc = g2(acc, 9) % 1000
  acc = g2(acc, 10) % 1000
end
do
  local function g3(a, b) return a * 5 - b end
  acc = g3(acc, 1) % 1000
  acc = g3(acc, 2) % 1000
  acc = g3(acc, 3) % 1000
  acc = g3(acc, 4) % 1000
  acc = g3(acc, 5) % 1000
  acc = g3(acc, 6) % 1000
  acc = g3(acc, 7) % 1000
  acc = g3(acc, 8) % 1000
  acc = g3(acc, 9) % 1000
  acc = g3(acc, 10) % 1000
end
do
  local function g4(a, b) return (a + b) / 6 end
  acc = g4(acc, 1) % 1000
  acc = g4(acc, 2) % 1000
  acc = g4(acc, 3) % 1000
  acc = g4(acc, 4) % 1000
  acc = g4(acc, 5) % 1000
  acc = g4(acc, 6) % 1000
  acc = g4(acc, 7) % 1000
  acc = g4(acc, 8) % 1000
  acc = g4(acc, 9) % 1000
  acc = g4(acc, 10) % 1000
end
do
  local function g5(a, b) return a + b * 7 end
  acc = g5(acc, 1) % 1000
  acc = g5(acc, 2) % 1000
  acc = g5(acc, 3) % 1000
  acc = g5(acc, 4) % 1000
  acc = g5(acc, 5) % 1000
  acc = g5(acc, 6) % 1000
  acc = g5(acc, 7) % 1000
  acc = g5(acc, 8) % 1000
  acc = g5(acc, 9) % 1000
  acc = g5(acc, 10) % 1000
end
do
  local function g6(a, b) return (a - 8) * b end
  acc = g6(acc, 1) % 1000
  acc = g6(acc, 2) % 1000
  acc = g6(acc, 3) % 1000
  acc = g6(acc, 4) % 1000
  acc = g6(acc, 5) % 1000
  acc = g6(acc, 6) % 1000
  acc = g6(acc, 7) % 1000
  acc = g6(acc, 8) % 1000
  acc = g6(acc, 9) % 1000
  acc = g6(acc, 10) % 1000
end
do
  local function g7(a, b) return a // 2 + b % 2 end
  acc = g7(acc, 1) % 1000
  acc = g7(acc, 2) % 1000
  acc = g7(acc, 3) % 1000
  acc = g7(acc, 4) % 1000
  acc = g7(acc, 5) % 1000
  acc = g7(acc, 6) % 1000
  acc = g7(acc, 7) % 1000
  acc = g7(acc, 8) % 1000
  acc = g7(acc, 9) % 1000
  acc = g7(acc, 10) % 1000
end
do
  local function g8(a, b) return a * 3 - b end
  acc = g8(acc, 1) % 1000
  acc = g8(acc, 2) % 1000
  acc = g8(acc, 3) % 1000
  acc = g8(acc, 4) % 1000
  acc = g8(acc, 5) % 1000
  acc = g8(acc, 6) % 1000
  acc = g8(acc, 7) % 1000
  acc = g8(acc, 8) % 1000
  acc = g8(acc, 9) % 1000
  acc = g8(acc, 10) % 1000
end
do
  local function g9(a, b) return (a + b) / 4 end
  acc = g9(acc, 1) % 1000
  acc = g9(acc, 2) % 1000
  acc = g9(acc, 3) % 1000
  acc = g9(acc, 4) % 1000
  acc = g9(acc, 5) % 1000
  acc = g9(acc, 6) % 1000
  acc = g9(acc, 7) % 1000
  acc = g9(acc, 8) % 1000
  acc = g9(acc, 9) % 1000
  acc = g9(acc, 10) % 1000
end
do
  local function g10(a, b) return a + b * 5 end
  acc = g10(acc, 1) % 1000
  acc = g10(acc, 2) % 1000
  acc = g10(acc, 3) % 1000
  acc = g10(acc, 4) % 1000
  acc = g10(acc, 5) % 1000
  acc = g10(acc, 6) % 1000
  acc = g10(acc, 7) % 1000
  acc = g10(acc, 8) % 1000
  acc = g10(acc, 9) % 1000
  acc = g10(acc, 10) % 1000
end
do
  local function g11(a, b) return (a - 6) * b end
  acc = g11(acc, 1) % 1000
  acc = g11(acc, 2) % 1000
  acc = g11(acc, 3) % 1000
  acc = g11(acc, 4) % 1000
  acc = g11(acc, 5) % 1000
  acc = g11(acc, 6) % 1000
  acc = g11(acc, 7) % 1000
  acc = g11(acc, 8) % 1000
  acc = g11(acc, 9) % 1000
  acc = g11(acc, 10) % 1000
end
do
  local function g12(a, b) return a // 7 + b % 7 end
  acc = g12(acc, 1) % 1000
  acc = g12(acc, 2) % 1000
  acc = g12(acc, 3) % 1000
  acc = g12(acc, 4) % 1000
  acc = g12(acc, 5) % 1000
  acc = g12(acc, 6) % 1000
  acc = g12(acc, 7) % 1000
  acc = g12(acc, 8) % 1000
  acc = g12(acc, 9) % 1000
  acc = g12(acc, 10) % 1000
end
do
  local function g13(a, b) return a * 8 - b end
  acc = g13(acc, 1) % 1000
  acc = g13(acc, 2) % 1000
  acc = g13(acc, 3) % 1000
  acc = g13(acc, 4) % 1000
  acc = g13(acc, 5) % 1000
  acc = g13(acc, 6) % 1000
  acc = g13(acc, 7) % 1000
  acc = g13(acc, 8) % 1000
  acc = g13(acc, 9) % 1000
  acc = g13(acc, 10) % 1000
end
do
  local function g14(a, b) return (a + b) / 2 end
  acc = g14(acc, 1) % 1000
  acc = g14(acc, 2) % 1000
  acc = g14(acc, 3) % 1000
  acc = g14(acc, 4) % 1000
  acc = g14(acc, 5) % 1000
  acc = g14(acc, 6) % 1000
  acc = g14(acc, 7) % 1000
  acc = g14(acc, 8) % 1000
  acc = g14(acc, 9) % 1000
  acc = g14(acc, 10) % 1000
end
do
  local function g15(a, b) return a + b * 3 end
  acc = g15(acc, 1) % 1000
  acc = g15(acc, 2) % 1000
  acc = g15(acc, 3) % 1000
  acc = g15(acc, 4) % 1000
  acc = g15(acc, 5) % 1000
  acc = g15(acc, 6) % 1000
  acc = g15(acc, 7) % 1000
  acc = g15(acc, 8) % 1000
  acc = g15(acc, 9) % 1000
  acc = g15(acc, 10) % 1000
end
do
  local function g16(a, b) return (a - 4) * b end
  acc = g16(acc, 1) % 1000
  acc = g16(acc, 2) % 1000
  acc = g16(acc, 3) % 1000
  acc = g16(acc, 4) % 1000
  acc = g16(acc, 5) % 1000
  acc = g16(acc, 6) % 1000
  acc = g16(acc, 7) % 1000
  acc = g16(acc, 8) % 1000
  acc = g16(acc, 9) % 1000
  acc = g16(acc, 10) % 1000
end
do
  local function g17(a, b) return a // 5 + b % 5 end
  acc = g17(acc, 1) % 1000
  acc = g17(acc, 2) % 1000
  acc = g17(acc, 3) % 1000
  acc = g17(acc, 4) % 1000
  acc = g17(acc, 5) % 1000
  acc = g17(acc, 6) % 1000
  acc = g17(acc, 7) % 1000
  acc = g17(acc, 8) % 1000
  acc = g17(acc, 9) % 1000
  acc = g17(acc, 10) % 1000
end
do
  local function g18(a, b) return a * 6 - b end
  acc = g18(acc, 1) % 1000
  acc = g18(acc, 2) % 1000
  acc = g18(acc, 3) % 1000
  acc = g18(acc, 4) % 1000
  acc = g18(acc, 5) % 1000
  acc = g18(acc, 6) % 1000
  acc = g18(acc, 7) % 1000
  acc = g18(acc, 8) % 1000
  acc = g18(acc, 9) % 1000
  acc = g18(acc, 10) % 1000
end
do
  local function g19(a, b) return (a + b) / 7 end
  acc = g19(acc, 1) % 1000
  acc = g19(acc, 2) % 1000
  acc = g19(acc, 3) % 1000
  acc = g19(acc, 4) % 1000
  acc = g19(acc, 5) % 1000
  acc = g19(acc, 6) % 1000
  acc = g19(acc, 7) % 1000
  acc = g19(acc, 8) % 1000
  acc = g19(acc, 9) % 1000
  acc = g19(acc, 10) % 1000
end
do
  local function g20(a, b) return a + b * 8 end
  acc = g20(acc, 1) % 1000
  acc = g20(acc, 2) % 1000
  acc = g20(acc, 3) % 1000
  acc = g20(acc, 4) % 1000
  acc = g20(acc, 5) % 1000
  acc = g20(acc, 6) % 1000
  acc = g20(acc, 7) % 1000
  acc = g20(acc, 8) % 1000
  acc = g20(acc, 9) % 1000
  acc = g20(acc, 10) % 1000
end
do
  local function g21(a, b) return (a - 2) * b end
  acc = g21(acc, 1) % 1000
  acc = g21(acc, 2) % 1000
  acc = g21(acc, 3) % 1000
  acc = g21(acc, 4) % 1000
  acc = g21(acc, 5) % 1000
  acc = g21(acc, 6) % 1000
  acc = g21(acc, 7) % 1000
  acc = g21(acc, 8) % 1000
  acc = g21(acc, 9) % 1000
  acc = g21(acc, 10) % 1000
end
do
  local function g22(a, b) return a // 3 + b % 3 end
  acc = g22(acc, 1) % 1000
  acc = g22(acc, 2) % 1000
  acc = g22(acc, 3) % 1000
  acc = g22(acc, 4) % 1000
  acc = g22(acc, 5) % 1000
  acc = g22(acc, 6) % 1000
  acc = g22(acc, 7) % 1000
  acc = g22(acc, 8) % 1000
  acc = g22(acc, 9) % 1000
  acc = g22(acc, 10) % 1000
end
do
  local function g23(a, b) return a * 4 - b end
  acc = g23(acc, 1) % 1000
  acc = g23(acc, 2) % 1000
  acc = g23(acc, 3) % 1000
  acc = g23(acc, 4) % 1000
  acc = g23(acc, 5) % 1000
  acc = g23(acc, 6) % 1000
  acc = g23(acc, 7) % 1000
  acc = g23(acc, 8) % 1000
  acc = g23(acc, 9) % 1000
  acc = g23(acc, 10) % 1000
end
do
  local function g24(a, b) return (a + b) / 5 end
  acc = g24(acc, 1) % 1000
  acc = g24(acc, 2) % 1000
  acc = g24(acc, 3) % 1000
  acc = g24(acc, 4) % 1000
  acc = g24(acc, 5) % 1000
  acc = g24(acc, 6) % 1000
  acc = g24(acc, 7) % 1000
  acc = g24(acc, 8) % 1000
  acc = g24(acc, 9) % 1000
  acc = g24(acc, 10) % 1000
end
do
  local function g25(a, b) return a + b * 6 end
  acc = g25(acc, 1) % 1000
  acc = g25(acc, 2) % 1000
  acc = g25(acc, 3) % 1000
  acc = g25(acc, 4) % 1000
  acc = g25(acc, 5) % 1000
  acc = g25(acc, 6) % 1000
  acc = g25(acc, 7) % 1000
  acc = g25(acc, 8) % 1000
  acc = g25(acc, 9) % 1000
  acc = g25(acc, 10) % 1000
end
do
  local function g26(a, b) return (a - 7) * b end
  acc = g26(acc, 1) % 1000
  acc = g26(acc, 2) % 1000
  acc = g26(acc, 3) % 1000
  acc = g26(acc, 4) % 1000
  acc = g26(acc, 5) % 1000
  acc = g26(acc, 6) % 1000
  acc = g26(acc, 7) % 1000
  acc = g26(acc, 8) % 1000
  acc = g26(acc, 9) % 1000
  acc = g26(acc, 10) % 1000
end
do
  local function g27(a, b) return a // 8 + b % 8 end
  acc = g27(acc, 1) % 1000
  acc = g27(acc, 2) % 1000
  acc = g27(acc, 3) % 1000
  acc = g27(acc, 4) % 1000
  acc = g27(acc, 5) % 1000
  acc = g27(acc, 6) % 1000
  acc = g27(acc, 7) % 1000
  acc = g27(acc, 8) % 1000
  acc = g27(acc, 9) % 1000
  acc = g27(acc, 10) % 1000
end
do
  local function g28(a, b) return a * 2 - b end
  acc = g28(acc, 1) % 1000
  acc = g28(acc, 2) % 1000
  acc = g28(acc, 3) % 1000
  acc = g28(acc, 4) % 1000
  acc = g28(acc, 5) % 1000
  acc = g28(acc, 6) % 1000
  acc = g28(acc, 7) % 1000
  acc = g28(acc, 8) % 1000
  acc = g28(acc, 9) % 1000
  acc = g28(acc, 10) % 1000
end
do
  local function g29(a, b) return (a + b) / 3 end
  acc = g29(acc, 1) % 1000
  acc = g29(acc, 2) % 1000
  acc = g29(acc, 3) % 1000
  acc = g29(acc, 4) % 1000
  acc = g29(acc, 5) % 1000
  acc = g29(acc, 6) % 1000
  acc = g29(acc, 7) % 1000
  acc = g29(acc, 8) % 1000
  acc = g29(acc, 9) % 1000
  acc = g29(acc, 10) % 1000
end
do
  local function g30(a, b) return a + b * 4 end
  acc = g30(acc, 1) % 1000
  acc = g30(acc, 2) % 1000
  acc = g30(acc, 3) % 1000
  acc = g30(acc, 4) % 1000
  acc = g30(acc, 5) % 1000
  acc = g30(acc, 6) % 1000
  acc = g30(acc, 7) % 1000
  acc = g30(acc, 8) % 1000
  acc = g30(acc, 9) % 1000
  acc = g30(acc, 10) % 1000
end
do
  local function g31(a, b) return (a - 5) * b end
  acc = g31(acc, 1) % 1000
  acc = g31(acc, 2) % 1000
  acc = g31(acc, 3) % 1000
  acc = g31(acc, 4) % 1000
  acc = g31(acc, 5) % 1000
  acc = g31(acc, 6) % 1000
  acc = g31(acc, 7) % 1000
  acc = g31(acc, 8) % 1000
  acc = g31(acc, 9) % 1000
  acc = g31(acc, 10) % 1000
end
do
  local function g32(a, b) return a // 6 + b % 6 end
  acc = g32(acc, 1) % 1000
  acc = g32(acc, 2) % 1000
  acc = g32(acc, 3) % 1000
  acc = g32(acc, 4) % 1000
  acc = g32(acc, 5) % 1000
  acc = g32(acc, 6) % 1000
  acc = g32(acc, 7) % 1000
  acc = g32(acc, 8) % 1000
  acc = g32(acc, 9) % 1000
  acc = g32(acc, 10) % 1000
end
do
  local function g33(a, b) return a * 7 - b end
  acc = g33(acc, 1) % 1000
  acc = g33(acc, 2) % 1000
  acc = g33(acc, 3) % 1000
  acc = g33(acc, 4) % 1000
  acc = g33(acc, 5) % 1000
  acc = g33(acc, 6) % 1000
  acc = g33(acc, 7) % 1000
  acc = g33(acc, 8) % 1000
  acc = g33(acc, 9) % 1000
  acc = g33(acc, 10) % 1000
end
do
  local function g34(a, b) return (a + b) / 8 end
  acc = g34(acc, 1) % 1000
  acc = g34(acc, 2) % 1000
  acc = g34(acc, 3) % 1000
  acc = g34(acc, 4) % 1000
  acc = g34(acc, 5) % 1000
  acc = g34(acc, 6) % 1000
  acc = g34(acc, 7) % 1000
  acc = g34(acc, 8) % 1000
  acc = g34(acc, 9) % 1000
  acc = g34(acc, 10) % 1000
end
do
  local function g35(a, b) return a + b * 2 end
  acc = g35(acc, 1) % 1000
  acc = g35(acc, 2) % 1000
  acc = g35(acc, 3) % 1000
  acc = g35(acc, 4) % 1000
  acc = g35(acc, 5) % 1000
  acc = g35(acc, 6) % 1000
  acc = g35(acc, 7) % 1000
  acc = g35(acc, 8) % 1000
  acc = g35(acc, 9) % 1000
  acc = g35(acc, 10) % 1000
end
do
  local function g36(a, b) return (a - 3) * b end
  acc = g36(acc, 1) % 1000
  acc = g36(acc, 2) % 1000
  acc = g36(acc, 3) % 1000
  acc = g36(acc, 4) % 1000
  acc = g36(acc, 5) % 1000
  acc = g36(acc, 6) % 1000
  acc = g36(acc, 7) % 1000
  acc = g36(acc, 8) % 1000
  acc = g36(acc, 9) % 1000
  acc = g36(acc, 10) % 1000
end
do
  local function g37(a, b) return a // 4 + b % 4 end
  acc = g37(acc, 1) % 1000
  acc = g37(acc, 2) % 1000
  acc = g37(acc, 3) % 1000
  acc = g37(acc, 4) % 1000
  acc = g37(acc, 5) % 1000
  acc = g37(acc, 6) % 1000
  acc = g37(acc, 7) % 1000
  acc = g37(acc, 8) % 1000
  acc = g37(acc, 9) % 1000
  acc = g37(acc, 10) % 1000
end
do
  local function g38(a, b) return a * 5 - b end
  acc = g38(acc, 1) % 1000
  acc = g38(acc, 2) % 1000
  acc = g38(acc, 3) % 1000
  acc = g38(acc, 4) % 1000
  acc = g38(acc, 5) % 1000
  acc = g38(acc, 6) % 1000
  acc = g38(acc, 7) % 1000
  acc = g38(acc, 8) % 1000
  acc = g38(acc, 9) % 1000
  acc = g38(acc, 10) % 1000
end
do
  local function g39(a, b) return (a + b) / 6 end
  acc = g39(acc, 1) % 1000
  acc = g39(acc, 2) % 1000
  acc = g39(acc, 3) % 1000
  acc = g39(acc, 4) % 1000
  acc = g39(acc, 5) % 1000
  acc = g39(acc, 6) % 1000
  acc = g39(acc, 7) % 1000
  acc = g39(acc, 8) % 1000
  acc = g39(acc, 9) % 1000
  acc = g39(acc, 10) % 1000
end
do
  local function g40(a, b) return a + b * 7 end
  acc = g40(acc, 1) % 1000
  acc = g40(acc, 2) % 1000
  acc = g40(acc, 3) % 1000
  acc = g40(acc, 4) % 1000
  acc = g40(acc, 5) % 1000
  acc = g40(acc, 6) % 1000
  acc = g40(acc, 7) % 1000
  acc = g40(acc, 8) % 1000
  acc = g40(acc, 9) % 1000
  acc = g40(acc, 10) % 1000
end
do
  local function g41(a, b) return (a - 8) * b end
  acc = g41(acc, 1) % 1000
  acc = g41(acc, 2) % 1000
  acc = g41(acc, 3) % 1000
  acc = g41(acc, 4) % 1000
  acc = g41(acc, 5) % 1000
  acc = g41(acc, 6) % 1000
  acc = g41(acc, 7) % 1000
  acc = g41(acc, 8) % 1000
  acc = g41(acc, 9) % 1000
  acc = g41(acc, 10) % 1000
end
do
  local function g42(a, b) return a // 2 + b % 2 end
  acc = g42(acc, 1) % 1000
  acc = g42(acc, 2) % 1000
  acc = g42(acc, 3) % 1000
  acc = g42(acc, 4) % 1000
  acc = g42(acc, 5) % 1000
  acc = g42(acc, 6) % 1000
  acc = g42(acc, 7) % 1000
  acc = g42(acc, 8) % 1000
  acc = g42(acc, 9) % 1000
  acc = g42(acc, 10) % 1000
end
do
  local function g43(a, b) return a * 3 - b end
  acc = g43(acc, 1) % 1000
  acc = g43(acc, 2) % 1000
  acc = g43(acc, 3) % 1000
  acc = g43(acc, 4) % 1000
  acc = g43(acc, 5) % 1000
  acc = g43(acc, 6) % 1000
  acc = g43(acc, 7) % 1000
  acc = g43(acc, 8) % 1000
  acc = g43(acc, 9) % 1000
  acc = g43(acc, 10) % 1000
end
do
  local function g44(a, b) return (a + b) / 4 end
  acc = g44(acc, 1) % 1000
  acc = g44(acc, 2) % 1000
  acc = g44(acc, 3) % 1000
  acc = g44(acc, 4) % 1000
  acc = g44(acc, 5) % 1000
  acc = g44(acc, 6) % 1000
  acc = g44(acc, 7) % 1000
  acc = g44(acc, 8) % 1000
  acc = g44(acc, 9) % 1000
  acc = g44(acc, 10) % 1000
end
do
  local function g45(a, b) return a + b * 5 end
  acc = g45(acc, 1) % 1000
  acc = g45(acc, 2) % 1000
  acc = g45(acc, 3) % 1000
  acc = g45(acc, 4) % 1000
  acc = g45(acc, 5) % 1000
  acc = g45(acc, 6) % 1000
  acc = g45(acc, 7) % 1000
  acc = g45(acc, 8) % 1000
  acc = g45(acc, 9) % 1000
  acc = g45(acc, 10) % 1000
end
do
  local function g46(a, b) return (a - 6) * b end
  acc = g46(acc, 1) % 1000
  acc = g46(acc, 2) % 1000
  acc = g46(acc, 3) % 1000
  acc = g46(acc, 4) % 1000
  acc = g46(acc, 5) % 1000
  acc = g46(acc, 6) % 1000
  acc = g46(acc, 7) % 1000
  acc = g46(acc, 8) % 1000
  acc = g46(acc, 9) % 1000
  acc = g46(acc, 10) % 1000
end
do
  local function g47(a, b) return a // 7 + b % 7 end
  acc = g47(acc, 1) % 1000
  acc = g47(acc, 2) % 1000
  acc = g47(acc, 3) % 1000
  acc = g47(acc, 4) % 1000
  acc = g47(acc, 5) % 1000
  acc = g47(acc, 6) % 1000
  acc = g47(acc, 7) % 1000
  acc = g47(acc, 8) % 1000
  acc = g47(acc, 9) % 1000
  acc = g47(acc, 10) % 1000
end
do
  local function g48(a, b) return a * 8 - b end
  acc = g48(acc, 1) % 1000
  acc = g48(acc, 2) % 1000
  acc = g48(acc, 3) % 1000
  acc = g48(acc, 4) % 1000
  acc = g48(acc, 5) % 1000
  acc = g48(acc, 6) % 1000
  acc = g48(acc, 7) % 1000
  acc = g48(acc, 8) % 1000
  acc = g48(acc, 9) % 1000
  acc = g48(acc, 10) % 1000
end
do
  local function g49(a, b) return (a + b) / 2 end
  acc = g49(acc, 1) % 1000
  acc = g49(acc, 2) % 1000
  acc = g49(acc, 3) % 1000
  acc = g49(acc, 4) % 1000
  acc = g49(acc, 5) % 1000
  acc = g49(acc, 6) % 1000
  acc = g49(acc, 7) % 1000
  acc = g49(acc, 8) % 1000
  acc = g49(acc, 9) % 1000
  acc = g49(acc, 10) % 1000
end
do
  local function g50(a, b) return a + b * 3 end
  acc = g50(acc, 1) % 1000
  acc = g50(acc, 2) % 1000
  acc = g50(acc, 3) % 1000
  acc = g50(acc, 4) % 1000
  acc = g50(acc, 5) % 1000
  acc = g50(acc, 6) % 1000
  acc = g50(acc, 7) % 1000
  acc = g50(acc, 8) % 1000
  acc = g50(acc, 9) % 1000
  acc = g50(acc, 10) % 1000
end
do
  local function g51(a, b) return (a - 4) * b end
  acc = g51(acc, 1) % 1000
  acc = g51(acc, 2) % 1000
  acc = g51(acc, 3) % 1000
  acc = g51(acc, 4) % 1000
  acc = g51(acc, 5) % 1000
  acc = g51(acc, 6) % 1000
  acc = g51(acc, 7) % 1000
  acc = g51(acc, 8) % 1000
  acc = g51(acc, 9) % 1000
  acc = g51(acc, 10) % 1000
end
do
  local function g52(a, b) return a // 5 + b % 5 end
  acc = g52(acc, 1) % 1000
  acc = g52(acc, 2) % 1000
  acc = g52(acc, 3) % 1000
  acc = g52(acc, 4) % 1000
  acc = g52(acc, 5) % 1000
  acc = g52(acc, 6) % 1000
  acc = g52(acc, 7) % 1000
  acc = g52(acc, 8) % 1000
  acc = g52(acc, 9) % 1000
  acc = g52(acc, 10) % 1000
end
do
  local function g53(a, b) return a * 6 - b end
  acc = g53(acc, 1) % 1000
  acc = g53(acc, 2) % 1000
  acc = g53(acc, 3) % 1000
  acc = g53(acc, 4) % 1000
  acc = g53(acc, 5) % 1000
  acc = g53(acc, 6) % 1000
  acc = g53(acc, 7) % 1000
  acc = g53(acc, 8) % 1000
  acc = g53(acc, 9) % 1000
  acc = g53(acc, 10) % 1000
end
do
  local function g54(a, b) return (a + b) / 7 end
  acc = g54(acc, 1) % 1000
  acc = g54(acc, 2) % 1000
  acc = g54(acc, 3) % 1000
  acc = g54(acc, 4) % 1000
  acc = g54(acc, 5) % 1000
  acc = g54(acc, 6) % 1000
  acc = g54(acc, 7) % 1000
  acc = g54(acc, 8) % 1000
  acc = g54(acc, 9) % 1000
  acc = g54(acc, 10) % 1000
end
do
  local function g55(a, b) return a + b * 8 end
  acc = g55(acc, 1) % 1000
  acc = g55(acc, 2) % 1000
  acc = g55(acc, 3) % 1000
  acc = g55(acc, 4) % 1000
  acc = g55(acc, 5) % 1000
  acc = g55(acc, 6) % 1000
  acc = g55(acc, 7) % 1000
  acc = g55(acc, 8) % 1000
  acc = g55(acc, 9) % 1000
  acc = g55(acc, 10) % 1000
end
do
  local function g56(a, b) return (a - 2) * b end
  acc = g56(acc, 1) % 1000
  acc = g56(acc, 2) % 1000
  acc = g56(acc, 3) % 1000
  acc = g56(acc, 4) % 1000
  acc = g56(acc, 5) % 1000
  acc = g56(acc, 6) % 1000
  acc = g56(acc, 7) % 1000
  acc = g56(acc, 8) % 1000
  acc = g56(acc, 9) % 1000
  acc = g56(acc, 10) % 1000
end
do
  local function g57(a, b) return a // 3 + b % 3 end
  acc = g57(acc, 1) % 1000
  acc = g57(acc, 2) % 1000
  acc = g57(acc, 3) % 1000
  acc = g57(acc, 4) % 1000
  acc = g57(acc, 5) % 1000
  acc = g57(acc, 6) % 1000
  acc = g57(acc, 7) % 1000
  acc = g57(acc, 8) % 1000
  acc = g57(acc, 9) % 1000
  acc = g57(acc, 10) % 1000
end
do
  local function g58(a, b) return a * 4 - b end
  acc = g58(acc, 1) % 1000
  acc = g58(acc, 2) % 1000
  acc = g58(acc, 3) % 1000
  acc = g58(acc, 4) % 1000
  acc = g58(acc, 5) % 1000
  acc = g58(acc, 6) % 1000
  acc = g58(acc, 7) % 1000
  acc = g58(acc, 8) % 1000
  acc = g58(acc, 9) % 1000
  acc = g58(acc, 10) % 1000
end
do
  local function g59(a, b) return (a + b) / 5 end
  acc = g59(acc, 1) % 1000
  acc = g59(acc, 2) % 1000
  acc = g59(acc, 3) % 1000
  acc = g59(acc, 4) % 1000
  acc = g59(acc, 5) % 1000
  acc = g59(acc, 6) % 1000
  acc = g59(acc, 7) % 1000
  acc = g59(acc, 8) % 1000
  acc = g59(acc, 9) % 1000
  acc = g59(acc, 10) % 1000
end
do
  local function g60(a, b) return a + b * 6 end
  acc = g60(acc, 1) % 1000
  acc = g60(acc, 2) % 1000
  acc = g60(acc, 3) % 1000
  acc = g60(acc, 4) % 1000
  acc = g60(acc, 5) % 1000
  acc = g60(acc, 6) % 1000
  acc = g60(acc, 7) % 1000
  acc = g60(acc, 8) % 1000
  acc = g60(acc, 9) % 1000
  acc = g60(acc, 10) % 1000
end
do
  local function g61(a, b) return (a - 7) * b end
  acc = g61(acc, 1) % 1000
  acc = g61(acc, 2) % 1000
  acc = g61(acc, 3) % 1000
  acc = g61(acc, 4) % 1000
  acc = g61(acc, 5) % 1000
  acc = g61(acc, 6) % 1000
  acc = g61(acc, 7) % 1000
  acc = g61(acc, 8) % 1000
  acc = g61(acc, 9) % 1000
  acc = g61(acc, 10) % 1000
end
do
  local function g62(a, b) return a // 8 + b % 8 end
  acc = g62(acc, 1) % 1000
  acc = g62(acc, 2) % 1000
  acc = g62(acc, 3) % 1000
  acc = g62(acc, 4) % 1000
  acc = g62(acc, 5) % 1000
  acc = g62(acc, 6) % 1000
  acc = g62(acc, 7) % 1000
  acc = g62(acc, 8) % 1000
  acc = g62(acc, 9) % 1000
  acc = g62(acc, 10) % 1000
end
do
  local function g63(a, b) return a * 2 - b end
  acc = g63(acc, 1) % 1000
  acc = g63(acc, 2) % 1000
  acc = g63(acc, 3) % 1000
  acc = g63(acc, 4) % 1000
  acc = g63(acc, 5) % 1000
  acc = g63(acc, 6) % 1000
  acc = g63(acc, 7) % 1000
  acc = g63(acc, 8) % 1000
  acc = g63(acc, 9) % 1000
  acc = g63(acc, 10) % 1000
end
do
  local function g64(a, b) return (a + b) / 3 end
  acc = g64(acc, 1) % 1000
  acc = g64(acc, 2) % 1000
  acc = g64(acc, 3) % 1000
  acc = g64(acc, 4) % 1000
  acc = g64(acc, 5) % 1000
  acc = g64(acc, 6) % 1000
  acc = g64(acc, 7) % 1000
  acc = g64(acc, 8) % 1000
  acc = g64(acc, 9) % 1000
  acc = g64(acc, 10) % 1000
end
do
  local function g65(a, b) return a + b * 4 end
  acc = g65(acc, 1) % 1000
  acc = g65(acc, 2) % 1000
  acc = g65(acc, 3) % 1000
  acc = g65(acc, 4) % 1000
  acc = g65(acc, 5) % 1000
  acc = g65(acc, 6) % 1000
  acc = g65(acc, 7) % 1000
  acc = g65(acc, 8) % 1000
  acc = g65(acc, 9) % 1000
  acc = g65(acc, 10) % 1000
end
do
  local function g66(a, b) return (a - 5) * b end
  acc = g66(acc, 1) % 1000
  acc = g66(acc, 2) % 1000
  acc = g66(acc, 3) % 1000
  acc = g66(acc, 4) % 1000
  acc = g66(acc, 5) % 1000
  acc = g66(acc, 6) % 1000
  acc = g66(acc, 7) % 1000
  acc = g66(acc, 8) % 1000
  acc = g66(acc, 9) % 1000
  acc = g66(acc, 10) % 1000
end
do
  local function g67(a, b) return a // 6 + b % 6 end
  acc = g67(acc, 1) % 1000
  acc = g67(acc, 2) % 1000
  acc = g67(acc, 3) % 1000
  acc = g67(acc, 4) % 1000
  acc = g67(acc, 5) % 1000
  acc = g67(acc, 6) % 1000
  acc = g67(acc, 7) % 1000
  acc = g67(acc, 8) % 1000
  acc = g67(acc, 9) % 1000
  acc = g67(acc, 10) % 1000
end
do
  local function g68(a, b) return a * 7 - b end
  acc = g68(acc, 1) % 1000
  acc = g68(acc, 2) % 1000
  acc = g68(acc, 3) % 1000
  acc = g68(acc, 4) % 1000
  acc = g68(acc, 5) % 1000
  acc = g68(acc, 6) % 1000
  acc = g68(acc, 7) % 1000
  acc = g68(acc, 8) % 1000
  acc = g68(acc, 9) % 1000
  acc = g68(acc, 10) % 1000
end
do
  local function g69(a, b) return (a + b) / 8 end
  acc = g69(acc, 1) % 1000
  acc = g69(acc, 2) % 1000
  acc = g69(acc, 3) % 1000
  acc = g69(acc, 4) % 1000
  acc = g69(acc, 5) % 1000
  acc = g69(acc, 6) % 1000
  acc = g69(acc, 7) % 1000
  acc = g69(acc, 8) % 1000
  acc = g69(acc, 9) % 1000
  acc = g69(acc, 10) % 1000
end
do
  local function g70(a, b) return a + b * 2 end
  acc = g70(acc, 1) % 1000
  acc = g70(acc, 2) % 1000
  acc = g70(acc, 3) % 1000
  acc = g70(acc, 4) % 1000
  acc = g70(acc, 5) % 1000
  acc = g70(acc, 6) % 1000
  acc = g70(acc, 7) % 1000
  acc = g70(acc, 8) % 1000
  acc = g70(acc, 9) % 1000
  acc = g70(acc, 10) % 1000
end
do
  local function g71(a, b) return (a - 3) * b end
  acc = g71(acc, 1) % 1000
  acc = g71(acc, 2) % 1000
  acc = g71(acc, 3) % 1000
  acc = g71(acc, 4) % 1000
  acc = g71(acc, 5) % 1000
  acc = g71(acc, 6) % 1000
  acc = g71(acc, 7) % 1000
  acc = g71(acc, 8) % 1000
  acc = g71(acc, 9) % 1000
  acc = g71(acc, 10) % 1000
end
do
  local function g72(a, b) return a // 4 + b % 4 end
  acc = g72(acc, 1) % 1000
  acc = g72(acc, 2) % 1000
  acc = g72(acc, 3) % 1000
  acc = g72(acc, 4) % 1000
  acc = g72(acc, 5) % 1000
  acc = g72(acc, 6) % 1000
  acc = g72(acc, 7) % 1000
  acc = g72(acc, 8) % 1000
  acc = g72(acc, 9) % 1000
  acc = g72(acc, 10) % 1000
end
do
  local function g73(a, b) return a * 5 - b end
  acc = g73(acc, 1) % 1000
  acc = g73(acc, 2) % 1000
  acc = g73(acc, 3) % 1000
  acc = g73(acc, 4) % 1000
  acc = g73(acc, 5) % 1000
  acc = g73(acc, 6) % 1000
  acc = g73(acc, 7) % 1000
  acc = g73(acc, 8) % 1000
  acc = g73(acc, 9) % 1000
  acc = g73(acc, 10) % 1000
end
do
  local function g74(a, b) return (a + b) / 6 end
  acc = g74(acc, 1) % 1000
  acc = g74(acc, 2) % 1000
  acc = g74(acc, 3) % 1000
  acc = g74(acc, 4) % 1000
  acc = g74(acc, 5) % 1000
  acc = g74(acc, 6) % 1000
  acc = g74(acc, 7) % 1000
  acc = g74(acc, 8) % 1000
  acc = g74(acc, 9) % 1000
  acc = g74(acc, 10) % 1000
end
do
  local function g75(a, b) return a + b * 7 end
  acc = g75(acc, 1) % 1000
  acc = g75(acc, 2) % 1000
  acc = g75(acc, 3) % 1000
  acc = g75(acc, 4) % 1000
  acc = g75(acc, 5) % 1000
  acc = g75(acc, 6) % 1000
  acc = g75(acc, 7) % 1000
  acc = g75(acc, 8) % 1000
  acc = g75(acc, 9) % 1000
  acc = g75(acc, 10) % 1000
end
do
  local function g76(a, b) return (a - 8) * b end
  acc = g76(acc, 1) % 1000
  acc = g76(acc, 2) % 1000
  acc = g76(acc, 3) % 1000
  acc = g76(acc, 4) % 1000
  acc = g76(acc, 5) % 1000
  acc = g76(acc, 6) % 1000
  acc = g76(acc, 7) % 1000
  acc = g76(acc, 8) % 1000
  acc = g76(acc, 9) % 1000
  acc = g76(acc, 10) % 1000
end
do
  local function g77(a, b) return a // 2 + b % 2 end
  acc = g77(acc, 1) % 1000
  acc = g77(acc, 2) % 1000
  acc = g77(acc, 3) % 1000
  acc = g77(acc, 4) % 1000
  acc = g77(acc, 5) % 1000
  acc = g77(acc, 6) % 1000
  acc = g77(acc, 7) % 1000
  acc = g77(acc, 8) % 1000
  acc = g77(acc, 9) % 1000
  acc = g77(acc, 10) % 1000
end
do
  local function g78(a, b) return a * 3 - b end
  acc = g78(acc, 1) % 1000
  acc = g78(acc, 2) % 1000
  acc = g78(acc, 3) % 1000
  acc = g78(acc, 4) % 1000
  acc = g78(acc, 5) % 1000
  acc = g78(acc, 6) % 1000
  acc = g78(acc, 7) % 1000
  acc = g78(acc, 8) % 1000
  acc = g78(acc, 9) % 1000
  acc = g78(acc, 10) % 1000
end
do
  local function g79(a, b) return (a + b) / 4 end
  acc = g79(acc, 1) % 1000
  acc = g79(acc, 2) % 1000
  acc = g79(acc, 3) % 1000
  acc = g79(acc, 4) % 1000
  acc = g79(acc, 5) % 1000
  acc = g79(acc, 6) % 1000
  acc = g79(acc, 7) % 1000
  acc = g79(acc, 8) % 1000
  acc = g79(acc, 9) % 1000
  acc = g79(acc, 10) % 1000
end
do
  local function g80(a, b) return a + b * 5 end
  acc = g80(acc, 1) % 1000
  acc = g80(acc, 2) % 1000
  acc = g80(acc, 3) % 1000
  acc = g80(acc, 4) % 1000
  acc = g80(acc, 5) % 1000
  acc = g80(acc, 6) % 1000
  acc = g80(acc, 7) % 1000
  acc = g80(acc, 8) % 1000
  acc = g80(acc, 9) % 1000
  acc = g80(acc, 10) % 1000
end
do
  local function g81(a, b) return (a - 6) * b end
  acc = g81(acc, 1) % 1000
  acc = g81(acc, 2) % 1000
  acc = g81(acc, 3) % 1000
  acc = g81(acc, 4) % 1000
  acc = g81(acc, 5) % 1000
  acc = g81(acc, 6) % 1000
  acc = g81(acc, 7) % 1000
  acc = g81(acc, 8) % 1000
  acc = g81(acc, 9) % 1000
  acc = g81(acc, 10) % 1000
end
do
  local function g82(a, b) return a // 7 + b % 7 end
  acc = g82(acc, 1) % 1000
  acc = g82(acc, 2) % 1000
  acc = g82(acc, 3) % 1000
  acc = g82(acc, 4) % 1000
  acc = g82(acc, 5) % 1000
  acc = g82(acc, 6) % 1000
  acc = g82(acc, 7) % 1000
  acc = g82(acc, 8) % 1000
  acc = g82(acc, 9) % 1000
  acc = g82(acc, 10) % 1000
end
do
  local function g83(a, b) return a * 8 - b end
  acc = g83(acc, 1) % 1000
  acc = g83(acc, 2) % 1000
  acc = g83(acc, 3) % 1000
  acc = g83(acc, 4) % 1000
  acc = g83(acc, 5) % 1000
  acc = g83(acc, 6) % 1000
  acc = g83(acc, 7) % 1000
  acc = g83(acc, 8) % 1000
  acc = g83(acc, 9) % 1000
  acc = g83(acc, 10) % 1000
end
do
  local function g84(a, b) return (a + b) / 2 end
  acc = g84(acc, 1) % 1000
  acc = g84(acc, 2) % 1000
  acc = g84(acc, 3) % 1000
  acc = g84(acc, 4) % 1000
  acc = g84(acc, 5) % 1000
  acc = g84(acc, 6) % 1000
  acc = g84(acc, 7) % 1000
  acc = g84(acc, 8) % 1000
  acc = g84(acc, 9) % 1000
  acc = g84(acc, 10) % 1000
end
do
  local function g85(a, b) return a + b * 3 end
  acc = g85(acc, 1) % 1000
  acc = g85(acc, 2) % 1000
  acc = g85(acc, 3) % 1000
  acc = g85(acc, 4) % 1000
  acc = g85(acc, 5) % 1000
  acc = g85(acc, 6) % 1000
  acc = g85(acc, 7) % 1000
  acc = g85(acc, 8) % 1000
  acc = g85(acc, 9) % 1000
  acc = g85(acc, 10) % 1000
end
do
  local function g86(a, b) return (a - 4) * b end
  acc = g86(acc, 1) % 1000
  acc = g86(acc, 2) % 1000
  acc = g86(acc, 3) % 1000
  acc = g86(acc, 4) % 1000
  acc = g86(acc, 5) % 1000
  acc = g86(acc, 6) % 1000
  acc = g86(acc, 7) % 1000
  acc = g86(acc, 8) % 1000
  acc = g86(acc, 9) % 1000
  acc = g86(acc, 10) % 1000
end
do
  local function g87(a, b) return a // 5 + b % 5 end
  acc = g87(acc, 1) % 1000
  acc = g87(acc, 2) % 1000
  acc = g87(acc, 3) % 1000
  acc = g87(acc, 4) % 1000
  acc = g87(acc, 5) % 1000
  acc = g87(acc, 6) % 1000
  acc = g87(acc, 7) % 1000
  acc = g87(acc, 8) % 1000
  acc = g87(acc, 9) % 1000
  acc = g87(acc, 10) % 1000
end
do
  local function g88(a, b) return a * 6 - b end
  acc = g88(acc, 1) % 1000
  acc = g88(acc, 2) % 1000
  acc = g88(acc, 3) % 1000
  acc = g88(acc, 4) % 1000
  acc = g88(acc, 5) % 1000
  acc = g88(acc, 6) % 1000
  acc = g88(acc, 7) % 1000
  acc = g88(acc, 8) % 1000
  acc = g88(acc, 9) % 1000
  acc = g88(acc, 10) % 1000
end
do
  local function g89(a, b) return (a + b) / 7 end
  acc = g89(acc, 1) % 1000
  acc = g89(acc, 2) % 1000
  acc = g89(acc, 3) % 1000
  acc = g89(acc, 4) % 1000
  acc = g89(acc, 5) % 1000
  acc = g89(acc, 6) % 1000
  acc = g89(acc, 7) % 1000
  acc = g89(acc, 8) % 1000
  acc = g89(acc, 9) % 1000
  acc = g89(acc, 10) % 1000
end
do
  local function g90(a, b) return a + b * 8 end
  acc = g90(acc, 1) % 1000
  acc = g90(acc, 2) % 1000
  acc = g90(acc, 3) % 1000
  acc = g90(acc, 4) % 1000
  acc = g90(acc, 5) % 1000
  acc = g90(acc, 6) % 1000
  acc = g90(acc, 7) % 1000
  acc = g90(acc, 8) % 1000
  acc = g90(acc, 9) % 1000
  acc = g90(acc, 10) % 1000
end
do
  local function g91(a, b) return (a - 2) * b end
  acc = g91(acc, 1) % 1000
  acc = g91(acc, 2) % 1000
  acc = g91(acc, 3) % 1000
  acc = g91(acc, 4) % 1000
  acc = g91(acc, 5) % 1000
  acc = g91(acc, 6) % 1000
  acc = g91(acc, 7) % 1000
  acc = g91(acc, 8) % 1000
  acc = g91(acc, 9) % 1000
  acc = g91(acc, 10) % 1000
end
do
  local function g92(a, b) return a // 3 + b % 3 end
  acc = g92(acc, 1) % 1000
  acc = g92(acc, 2) % 1000
  acc = g92(acc, 3) % 1000
  acc = g92(acc, 4) % 1000
  acc = g92(acc, 5) % 1000
  acc = g92(acc, 6) % 1000
  acc = g92(acc, 7) % 1000
  acc = g92(acc, 8) % 1000
  acc = g92(acc, 9) % 1000
  acc = g92(acc, 10) % 1000
end
do
  local function g93(a, b) return a * 4 - b end
  acc = g93(acc, 1) % 1000
  acc = g93(acc, 2) % 1000
  acc = g93(acc, 3) % 1000
  acc = g93(acc, 4) % 1000
  acc = g93(acc, 5) % 1000
  acc = g93(acc, 6) % 1000
  acc = g93(acc, 7) % 1000
  acc = g93(acc, 8) % 1000
  acc = g93(acc, 9) % 1000
  acc = g93(acc, 10) % 1000
end
do
  local function g94(a, b) return (a + b) / 5 end
  acc = g94(acc, 1) % 1000
  acc = g94(acc, 2) % 1000
  acc = g94(acc, 3) % 1000
  acc = g94(acc, 4) % 1000
  acc = g94(acc, 5) % 1000
  acc = g94(acc, 6) % 1000
  acc = g94(acc, 7) % 1000
  acc = g94(acc, 8) % 1000
  acc = g94(acc, 9) % 1000
  acc = g94(acc, 10) % 1000
end
do
  local function g95(a, b) return a + b * 6 end
  acc = g95(acc, 1) % 1000
  acc = g95(acc, 2) % 1000
  acc = g95(acc, 3) % 1000
  acc = g95(acc, 4) % 1000
  acc = g95(acc, 5) % 1000
  acc = g95(acc, 6) % 1000
  acc = g95(acc, 7) % 1000
  acc = g95(acc, 8) % 1000
  acc = g95(acc, 9) % 1000
  acc = g95(acc, 10) % 1000
end
do
  local function g96(a, b) return (a - 7) * b end
  acc = g96(acc, 1) % 1000
  acc = g96(acc, 2) % 1000
  acc = g96(acc, 3) % 1000
  acc = g96(acc, 4) % 1000
  acc = g96(acc, 5) % 1000
  acc = g96(acc, 6) % 1000
  acc = g96(acc, 7) % 1000
  acc = g96(acc, 8) % 1000
  acc = g96(acc, 9) % 1000
  acc = g96(acc, 10) % 1000
end
do
  local function g97(a, b) return a // 8 + b % 8 end
  acc = g97(acc, 1) % 1000
  acc = g97(acc, 2) % 1000
  acc = g97(acc, 3) % 1000
  acc = g97(acc, 4) % 1000
  acc = g97(acc, 5) % 1000
  acc = g97(acc, 6) % 1000
  acc = g97(acc, 7) % 1000
  acc = g97(acc, 8) % 1000
  acc = g97(acc, 9) % 1000
  acc = g97(acc, 10) % 1000
end
do
  local function g98(a, b) return a * 2 - b end
  acc = g98(acc, 1) % 1000
  acc = g98(acc, 2) % 1000
  acc = g98(acc, 3) % 1000
  acc = g98(acc, 4) % 1000
  acc = g98(acc, 5) % 1000
  acc = g98(acc, 6) % 1000
  acc = g98(acc, 7) % 1000
  acc = g98(acc, 8) % 1000
  acc = g98(acc, 9) % 1000
  acc = g98(acc, 10) % 1000
end
do
  local function g99(a, b) return (a + b) / 3 end
  acc = g99(acc, 1) % 1000
  acc = g99(acc, 2) % 1000
  acc = g99(acc, 3) % 1000
  acc = g99(acc, 4) % 1000
  acc = g99(acc, 5) % 1000
  acc = g99(acc, 6) % 1000
  acc = g99(acc, 7) % 1000
  acc = g99(acc, 8) % 1000
  acc = g99(acc, 9) % 1000
  acc = g99(acc, 10) % 1000
end
do
  local function g100(a, b) return a + b * 4 end
  acc = g100(acc, 1) % 1000
  acc = g100(acc, 2) % 1000
  acc = g100(acc, 3) % 1000
  acc = g100(acc, 4) % 1000
  acc = g100(acc, 5) % 1000
  acc = g100(acc, 6) % 1000
  acc = g100(acc, 7) % 1000
  acc = g100(acc, 8) % 1000
  acc = g100(acc, 9) % 1000
  acc = g100(acc, 10) % 1000
end
do
  local function g101(a, b) return (a - 5) * b end
  acc = g101(acc, 1) % 1000
  acc = g101(acc, 2) % 1000
  acc = g101(acc, 3) % 1000
  acc = g101(acc, 4) % 1000
  acc = g101(acc, 5) % 1000
  acc = g101(acc, 6) % 1000
  acc = g101(acc, 7) % 1000
  acc = g101(acc, 8) % 1000
  acc = g101(acc, 9) % 1000
  acc = g101(acc, 10) % 1000
end
do
  local function g102(a, b) return a // 6 + b % 6 end
  acc = g102(acc, 1) % 1000
  acc = g102(acc, 2) % 1000
  acc = g102(acc, 3) % 1000
  acc = g102(acc, 4) % 1000
  acc = g102(acc, 5) % 1000
  acc = g102(acc, 6) % 1000
  acc = g102(acc, 7) % 1000
  acc = g102(acc, 8) % 1000
  acc = g102(acc, 9) % 1000
  acc = g102(acc, 10) % 1000
end
do
  local function g103(a, b) return a * 7 - b end
  acc = g103(acc, 1) % 1000
  acc = g103(acc, 2) % 1000
  acc = g103(acc, 3) % 1000
  acc = g103(acc, 4) % 1000
  acc = g103(acc, 5) % 1000
  acc = g103(acc, 6) % 1000
  acc = g103(acc, 7) % 1000
  acc = g103(acc, 8) % 1000
  acc = g103(acc, 9) % 1000
  acc = g103(acc, 10) % 1000
end
do
  local function g104(a, b) return (a + b) / 8 end
  acc = g104(acc, 1) % 1000
  acc = g104(acc, 2) % 1000
  acc = g104(acc, 3) % 1000
  acc = g104(acc, 4) % 1000
  acc = g104(acc, 5) % 1000
  acc = g104(acc, 6) % 1000
  acc = g104(acc, 7) % 1000
  acc = g104(acc, 8) % 1000
  acc = g104(acc, 9) % 1000
  acc = g104(acc, 10) % 1000
end
do
  local function g105(a, b) return a + b * 2 end
  acc = g105(acc, 1) % 1000
  acc = g105(acc, 2) % 1000
  acc = g105(acc, 3) % 1000
  acc = g105(acc, 4) % 1000
  acc = g105(acc, 5) % 1000
  acc = g105(acc, 6) % 1000
  acc = g105(acc, 7) % 1000
  acc = g105(acc, 8) % 1000
  acc = g105(acc, 9) % 1000
  acc = g105(acc, 10) % 1000
end
do
  local function g106(a, b) return (a - 3) * b end
  acc = g106(acc, 1) % 1000
  acc = g106(acc, 2) % 1000
  acc = g106(acc, 3) % 1000
  acc = g106(acc, 4) % 1000
  acc = g106(acc, 5) % 1000
  acc = g106(acc, 6) % 1000
  acc = g106(acc, 7) % 1000
  acc = g106(acc, 8) % 1000
  acc = g106(acc, 9) % 1000
  acc = g106(acc, 10) % 1000
end
do
  local function g107(a, b) return a // 4 + b % 4 end
  acc = g107(acc, 1) % 1000
  acc = g107(acc, 2) % 1000
  acc = g107(acc, 3) % 1000
  acc = g107(acc, 4) % 1000
  acc = g107(acc, 5) % 1000
  acc = g107(acc, 6) % 1000
  acc = g107(acc, 7) % 1000
  acc = g107(acc, 8) % 1000
  acc = g107(acc, 9) % 1000
  acc = g107(acc, 10) % 1000
end
do
  local function g108(a, b) return a * 5 - b end
  acc = g108(acc, 1) % 1000
  acc = g108(acc, 2) % 1000
  acc = g108(acc, 3) % 1000
  acc = g108(acc, 4) % 1000
  acc = g108(acc, 5) % 1000
  acc = g108(acc, 6) % 1000
  acc = g108(acc, 7) % 1000
  acc = g108(acc, 8) % 1000
  acc = g108(acc, 9) % 1000
  acc = g108(acc, 10) % 1000
end
do
  local function g109(a, b) return (a + b) / 6 end
  acc = g109(acc, 1) % 1000
  acc = g109(acc, 2) % 1000
  acc = g109(acc, 3) % 1000
  acc = g109(acc, 4) % 1000
  acc = g109(acc, 5) % 1000
  acc = g109(acc, 6) % 1000
  acc = g109(acc, 7) % 1000
  acc = g109(acc, 8) % 1000
  acc = g109(acc, 9) % 1000
  acc = g109(acc, 10) % 1000
end
do
  local function g110(a, b) return a + b * 7 end
  acc = g110(acc, 1) % 1000
  acc = g110(acc, 2) % 1000
  acc = g110(acc, 3) % 1000
  acc = g110(acc, 4) % 1000
  acc = g110(acc, 5) % 1000
  acc = g110(acc, 6) % 1000
  acc = g110(acc, 7) % 1000
  acc = g110(acc, 8) % 1000
  acc = g110(acc, 9) % 1000
  acc = g110(acc, 10) % 1000
end
do
  local function g111(a, b) return (a - 8) * b end
  acc = g111(acc, 1) % 1000
  acc = g111(acc, 2) % 1000
  acc = g111(acc, 3) % 1000
  acc = g111(acc, 4) % 1000
  acc = g111(acc, 5) % 1000
  acc = g111(acc, 6) % 1000
  acc = g111(acc, 7) % 1000
  acc = g111(acc, 8) % 1000
  acc = g111(acc, 9) % 1000
  acc = g111(acc, 10) % 1000
end
do
  local function g112(a, b) return a // 2 + b % 2 end
  acc = g112(acc, 1) % 1000
  acc = g112(acc, 2) % 1000
  acc = g112(acc, 3) % 1000
  acc = g112(acc, 4) % 1000
  acc = g112(acc, 5) % 1000
  acc = g112(acc, 6) % 1000
  acc = g112(acc, 7) % 1000
  acc = g112(acc, 8) % 1000
  acc = g112(acc, 9) % 1000
  acc = g112(acc, 10) % 1000
end
do
  local function g113(a, b) return a * 3 - b end
  acc = g113(acc, 1) % 1000
  acc = g113(acc, 2) % 1000
  acc = g113(acc, 3) % 1000
  acc = g113(acc, 4) % 1000
  acc = g113(acc, 5) % 1000
  acc = g113(acc, 6) % 1000
  acc = g113(acc, 7) % 1000
  acc = g113(acc, 8) % 1000
  acc = g113(acc, 9) % 1000
  acc = g113(acc, 10) % 1000
end
do
  local function g114(a, b) return (a + b) / 4 end
  acc = g114(acc, 1) % 1000
  acc = g114(acc, 2) % 1000
  acc = g114(acc, 3) % 1000
  acc = g114(acc, 4) % 1000
  acc = g114(acc, 5) % 1000
  acc = g114(acc, 6) % 1000
  acc = g114(acc, 7) % 1000
  acc = g114(acc, 8) % 1000
  acc = g114(acc, 9) % 1000
  acc = g114(acc, 10) % 1000
end
do
  local function g115(a, b) return a + b * 5 end
  acc = g115(acc, 1) % 1000
  acc = g115(acc, 2) % 1000
  acc = g115(acc, 3) % 1000
  acc = g115(acc, 4) % 1000
  acc = g115(acc, 5) % 1000
  acc = g115(acc, 6) % 1000
  acc = g115(acc, 7) % 1000
  acc = g115(acc, 8) % 1000
  acc = g115(acc, 9) % 1000
  acc = g115(acc, 10) % 1000
end
do
  local function g116(a, b) return (a - 6) * b end
  acc = g116(acc, 1) % 1000
  acc = g116(acc, 2) % 1000
  acc = g116(acc, 3) % 1000
  acc = g116(acc, 4) % 1000
  acc = g116(acc, 5) % 1000
  acc = g116(acc, 6) % 1000
  acc = g116(acc, 7) % 1000
  acc = g116(acc, 8) % 1000
  acc = g116(acc, 9) % 1000
  acc = g116(acc, 10) % 1000
end
do
  local function g117(a, b) return a // 7 + b % 7 end
  acc = g117(acc, 1) % 1000
  acc = g117(acc, 2) % 1000
  acc = g117(acc, 3) % 1000
  acc = g117(acc, 4) % 1000
  acc = g117(acc, 5) % 1000
  acc = g117(acc, 6) % 1000
  acc = g117(acc, 7) % 1000
  acc = g117(acc, 8) % 1000
  acc = g117(acc, 9) % 1000
  acc = g117(acc, 10) % 1000
end
do
  local function g118(a, b) return a * 8 - b end
  acc = g118(acc, 1) % 1000
  acc = g118(acc, 2) % 1000
  acc = g118(acc, 3) % 1000
  acc = g118(acc, 4) % 1000
  acc = g118(acc, 5) % 1000
  acc = g118(acc, 6) % 1000
  acc = g118(acc, 7) % 1000
  acc = g118(acc, 8) % 1000
  acc = g118(acc, 9) % 1000
  acc = g118(acc, 10) % 1000
end
do
  local function g119(a, b) return (a + b) / 2 end
  acc = g119(acc, 1) % 1000
  acc = g119(acc, 2) % 1000
  acc = g119(acc, 3) % 1000
  acc = g119(acc, 4) % 1000
  acc = g119(acc, 5) % 1000
  acc = g119(acc, 6) % 1000
  acc = g119(acc, 7) % 1000
  acc = g119(acc, 8) % 1000
  acc = g119(acc, 9) % 1000
  acc = g119(acc, 10) % 1000
end
do
  local function g120(a, b) return a + b * 3 end
  acc = g120(acc, 1) % 1000
  acc = g120(acc, 2) % 1000
  acc = g120(acc, 3) % 1000
  acc = g120(acc, 4) % 1000
  acc = g120(acc, 5) % 1000
  acc = g120(acc, 6) % 1000
  acc = g120(acc, 7) % 1000
  acc = g120(acc, 8) % 1000
  acc = g120(acc, 9) % 1000
  acc = g120(acc, 10) % 1000
end
do
  local function g121(a, b) return (a - 4) * b end
  acc = g121(acc, 1) % 1000
  acc = g121(acc, 2) % 1000
  acc = g121(acc, 3) % 1000
  acc = g121(acc, 4) % 1000
  acc = g121(acc, 5) % 1000
  acc = g121(acc, 6) % 1000
  acc = g121(acc, 7) % 1000
  acc = g121(acc, 8) % 1000
  acc = g121(acc, 9) % 1000
  acc = g121(acc, 10) % 1000
end
do
  local function g122(a, b) return a // 5 + b % 5 end
  acc = g122(acc, 1) % 1000
  acc = g122(acc, 2) % 1000
  acc = g122(acc, 3) % 1000
  acc = g122(acc, 4) % 1000
  acc = g122(acc, 5) % 1000
  acc = g122(acc, 6) % 1000
  acc = g122(acc, 7) % 1000
  acc = g122(acc, 8) % 1000
  acc = g122(acc, 9) % 1000
  acc = g122(acc, 10) % 1000
end
do
  local function g123(a, b) return a * 6 - b end
  acc = g123(acc, 1) % 1000
  acc = g123(acc, 2) % 1000
  acc = g123(acc, 3) % 1000
  acc = g123(acc, 4) % 1000
  acc = g123(acc, 5) % 1000
  acc = g123(acc, 6) % 1000
  acc = g123(acc, 7) % 1000
  acc = g123(acc, 8) % 1000
  acc = g123(acc, 9) % 1000
  acc = g123(acc, 10) % 1000
end
do
  local function g124(a, b) return (a + b) / 7 end
  acc = g124(acc, 1) % 1000
  acc = g124(acc, 2) % 1000
  acc = g124(acc, 3) % 1000
  acc = g124(acc, 4) % 1000
  acc = g124(acc, 5) % 1000
  acc = g124(acc, 6) % 1000
  acc = g124(acc, 7) % 1000
  acc = g124(acc, 8) % 1000
  acc = g124(acc, 9) % 1000
  acc = g124(acc, 10) % 1000
end
do
  local function g125(a, b) return a + b * 8 end
  acc = g125(acc, 1) % 1000
  acc = g125(acc, 2) % 1000
  acc = g125(acc, 3) % 1000
  acc = g125(acc, 4) % 1000
  acc = g125(acc, 5) % 1000
  acc = g125(acc, 6) % 1000
  acc = g125(acc, 7) % 1000
  acc = g125(acc, 8) % 1000
  acc = g125(acc, 9) % 1000
  acc = g125(acc, 10) % 1000
end
do
  local function g126(a, b) return (a - 2) * b end
  acc = g126(acc, 1) % 1000
  acc = g126(acc, 2) % 1000
  acc = g126(acc, 3) % 1000
  acc = g126(acc, 4) % 1000
  acc = g126(acc, 5) % 1000
  acc = g126(acc, 6) % 1000
  acc = g126(acc, 7) % 1000
  acc = g126(acc, 8) % 1000
  acc = g126(acc, 9) % 1000
  acc = g126(acc, 10) % 1000
end
do
  local function g127(a, b) return a // 3 + b % 3 end
  acc = g127(acc, 1) % 1000
  acc = g127(acc, 2) % 1000
  acc = g127(acc, 3) % 1000
  acc = g127(acc, 4) % 1000
  acc = g127(acc, 5) % 1000
  acc = g127(acc, 6) % 1000
  acc = g127(acc, 7) % 1000
  acc = g127(acc, 8) % 1000
  acc = g127(acc, 9) % 1000
  acc = g127(acc, 10) % 1000
end
do
  local function g128(a, b) return a * 4 - b end
  acc = g128(acc, 1) % 1000
  acc = g128(acc, 2) % 1000
  acc = g128(acc, 3) % 1000
  acc = g128(acc, 4) % 1000
  acc = g128(acc, 5) % 1000
  acc = g128(acc, 6) % 1000
  acc = g128(acc, 7) % 1000
  acc = g128(acc, 8) % 1000
  acc = g128(acc, 9) % 1000
  acc = g128(acc, 10) % 1000
end
do
  local function g129(a, b) return (a + b) / 5 end
  acc = g129(acc, 1) % 1000
  acc = g129(acc, 2) % 1000
  acc = g129(acc, 3) % 1000
  acc = g129(acc, 4) % 1000
  acc = g129(acc, 5) % 1000
  acc = g129(acc, 6) % 1000
  acc = g129(acc, 7) % 1000
  acc = g129(acc, 8) % 1000
  acc = g129(acc, 9) % 1000
  acc = g129(acc, 10) % 1000
end
do
  local function g130(a, b) return a + b * 6 end
  acc = g130(acc, 1) % 1000
  acc = g130(acc, 2) % 1000
  acc = g130(acc, 3) % 1000
  acc = g130(acc, 4) % 1000
  acc = g130(acc, 5) % 1000
  acc = g130(acc, 6) % 1000
  acc = g130(acc, 7) % 1000
  acc = g130(acc, 8) % 1000
  acc = g130(acc, 9) % 1000
  acc = g130(acc, 10) % 1000
end
do
  local function g131(a, b) return (a - 7) * b end
  acc = g131(acc, 1) % 1000
  acc = g131(acc, 2) % 1000
  acc = g131(acc, 3) % 1000
  acc = g131(acc, 4) % 1000
  acc = g131(acc, 5) % 1000
  acc = g131(acc, 6) % 1000
  acc = g131(acc, 7) % 1000
  acc = g131(acc, 8) % 1000
  acc = g131(acc, 9) % 1000
  acc = g131(acc, 10) % 1000
end
do
  local function g132(a, b) return a // 8 + b % 8 end
  acc = g132(acc, 1) % 1000
  acc = g132(acc, 2) % 1000
  acc = g132(acc, 3) % 1000
  acc = g132(acc, 4) % 1000
  acc = g132(acc, 5) % 1000
  acc = g132(acc, 6) % 1000
  acc = g132(acc, 7) % 1000
  acc = g132(acc, 8) % 1000
  acc = g132(acc, 9) % 1000
  acc = g132(acc, 10) % 1000
end
do
  local function g133(a, b) return a * 2 - b end
  acc = g133(acc, 1) % 1000
  acc = g133(acc, 2) % 1000
  acc = g133(acc, 3) % 1000
  acc = g133(acc, 4) % 1000
  acc = g133(acc, 5) % 1000
  acc = g133(acc, 6) % 1000
  acc = g133(acc, 7) % 1000
  acc = g133(acc, 8) % 1000
  acc = g133(acc, 9) % 1000
  acc = g133(acc, 10) % 1000
end
do
  local function g134(a, b) return (a + b) / 3 end
  acc = g134(acc, 1) % 1000
  acc = g134(acc, 2) % 1000
  acc = g134(acc, 3) % 1000
  acc = g134(acc, 4) % 1000
  acc = g134(acc, 5) % 1000
  acc = g134(acc, 6) % 1000
  acc = g134(acc, 7) % 1000
  acc = g134(acc, 8) % 1000
  acc = g134(acc, 9) % 1000
  acc = g134(acc, 10) % 1000
end
do
  local function g135(a, b) return a + b * 4 end
  acc = g135(acc, 1) % 1000
  acc = g135(acc, 2) % 1000
  acc = g135(acc, 3) % 1000
  acc = g135(acc, 4) % 1000
  acc = g135(acc, 5) % 1000
  acc = g135(acc, 6) % 1000
  acc = g135(acc, 7) % 1000
  acc = g135(acc, 8) % 1000
  acc = g135(acc, 9) % 1000
  acc = g135(acc, 10) % 1000
end
do
  local function g136(a, b) return (a - 5) * b end
  acc = g136(acc, 1) % 1000
  acc = g136(acc, 2) % 1000
  acc = g136(acc, 3) % 1000
  acc = g136(acc, 4) % 1000
  acc = g136(acc, 5) % 1000
  acc = g136(acc, 6) % 1000
  acc = g136(acc, 7) % 1000
  acc = g136(acc, 8) % 1000
  acc = g136(acc, 9) % 1000
  acc = g136(acc, 10) % 1000
end
do
  local function g137(a, b) return a // 6 + b % 6 end
  acc = g137(acc, 1) % 1000
  acc = g137(acc, 2) % 1000
  acc = g137(acc, 3) % 1000
  acc = g137(acc, 4) % 1000
  acc = g137(acc, 5) % 1000
  acc = g137(acc, 6) % 1000
  acc = g137(acc, 7) % 1000
  acc = g137(acc, 8) % 1000
  acc = g137(acc, 9) % 1000
  acc = g137(acc, 10) % 1000
end
do
  local function g138(a, b) return a * 7 - b end
  acc = g138(acc, 1) % 1000
  acc = g138(acc, 2) % 1000
  acc = g138(acc, 3) % 1000
  acc = g138(acc, 4) % 1000
  acc = g138(acc, 5) % 1000
  acc = g138(acc, 6) % 1000
  acc = g138(acc, 7) % 1000
  acc = g138(acc, 8) % 1000
  acc = g138(acc, 9) % 1000
  acc = g138(acc, 10) % 1000
end
do
  local function g139(a, b) return (a + b) / 8 end
  acc = g139(acc, 1) % 1000
  acc = g139(acc, 2) % 1000
  acc = g139(acc, 3) % 1000
  acc = g139(acc, 4) % 1000
  acc = g139(acc, 5) % 1000
  acc = g139(acc, 6) % 1000
  acc = g139(acc, 7) % 1000
  acc = g139(acc, 8) % 1000
  acc = g139(acc, 9) % 1000
  acc = g139(acc, 10) % 1000
end
do
  local function g140(a, b) return a + b * 2 end
  acc = g140(acc, 1) % 1000
  acc = g140(acc, 2) % 1000
  acc = g140(acc, 3) % 1000
  acc = g140(acc, 4) % 1000
  acc = g140(acc, 5) % 1000
  acc = g140(acc, 6) % 1000
  acc = g140(acc, 7) % 1000
  acc = g140(acc, 8) % 1000
  acc = g140(acc, 9) % 1000
  acc = g140(acc, 10) % 1000
end
do
  local function g141(a, b) return (a - 3) * b end
  acc = g141(acc, 1) % 1000
  acc = g141(acc, 2) % 1000
  acc = g141(acc, 3) % 1000
  acc = g141(acc, 4) % 1000
  acc = g141(acc, 5) % 1000
  acc = g141(acc, 6) % 1000
  acc = g141(acc, 7) % 1000
  acc = g141(acc, 8) % 1000
  acc = g141(acc, 9) % 1000
  acc = g141(acc, 10) % 1000
end
do
  local function g142(a, b) return a // 4 + b % 4 end
  acc = g142(acc, 1) % 1000
  acc = g142(acc, 2) % 1000
  acc = g142(acc, 3) % 1000
  acc = g142(acc, 4) % 1000
  acc = g142(acc, 5) % 1000
  acc = g142(acc, 6) % 1000
  acc = g142(acc, 7) % 1000
  acc = g142(acc, 8) % 1000
  acc = g142(acc, 9) % 1000
  acc = g142(acc, 10) % 1000
end
do
  local function g143(a, b) return a * 5 - b end
  acc = g143(acc, 1) % 1000
  acc = g143(acc, 2) % 1000
  acc = g143(acc, 3) % 1000
  acc = g143(acc, 4) % 1000
  acc = g143(acc, 5) % 1000
  acc = g143(acc, 6) % 1000
  acc = g143(acc, 7) % 1000
  acc = g143(acc, 8) % 1000
  acc = g143(acc, 9) % 1000
  acc = g143(acc, 10) % 1000
end
do
  local function g144(a, b) return (a + b) / 6 end
  acc = g144(acc, 1) % 1000
  acc = g144(acc, 2) % 1000
  acc = g144(acc, 3) % 1000
  acc = g144(acc, 4) % 1000
  acc = g144(acc, 5) % 1000
  acc = g144(acc, 6) % 1000
  acc = g144(acc, 7) % 1000
  acc = g144(acc, 8) % 1000
  acc = g144(acc, 9) % 1000
  acc = g144(acc, 10) % 1000
end
do
  local function g145(a, b) return a + b * 7 end
  acc = g145(acc, 1) % 1000
  acc = g145(acc, 2) % 1000
  acc = g145(acc, 3) % 1000
  acc = g145(acc, 4) % 1000
  acc = g145(acc, 5) % 1000
  acc = g145(acc, 6) % 1000
  acc = g145(acc, 7) % 1000
  acc = g145(acc, 8) % 1000
  acc = g145(acc, 9) % 1000
  acc = g145(acc, 10) % 1000
end
do
  local function g146(a, b) return (a - 8) * b end
  acc = g146(acc, 1) % 1000
  acc = g146(acc, 2) % 1000
  acc = g146(acc, 3) % 1000
  acc = g146(acc, 4) % 1000
  acc = g146(acc, 5) % 1000
  acc = g146(acc, 6) % 1000
  acc = g146(acc, 7) % 1000
  acc = g146(acc, 8) % 1000
  acc = g146(acc, 9) % 1000
  acc = g146(acc, 10) % 1000
end
do
  local function g147(a, b) return a // 2 + b % 2 end
  acc = g147(acc, 1) % 1000
  acc = g147(acc, 2) % 1000
  acc = g147(acc, 3) % 1000
  acc = g147(acc, 4) % 1000
  acc = g147(acc, 5) % 1000
  acc = g147(acc, 6) % 1000
  acc = g147(acc, 7) % 1000
  acc = g147(acc, 8) % 1000
  acc = g147(acc, 9) % 1000
  acc = g147(acc, 10) % 1000
end
do
  local function g148(a, b) return a * 3 - b end
  acc = g148(acc, 1) % 1000
  acc = g148(acc, 2) % 1000
  acc = g148(acc, 3) % 1000
  acc = g148(acc, 4) % 1000
  acc = g148(acc, 5) % 1000
  acc = g148(acc, 6) % 1000
  acc = g148(acc, 7) % 1000
  acc = g148(acc, 8) % 1000
  acc = g148(acc, 9) % 1000
  acc = g148(acc, 10) % 1000
end
do
  local function g149(a, b) return (a + b) / 4 end
  acc = g149(acc, 1) % 1000
  acc = g149(acc, 2) % 1000
  acc = g149(acc, 3) % 1000
  acc = g149(acc, 4) % 1000
  acc = g149(acc, 5) % 1000
  acc = g149(acc, 6) % 1000
  acc = g149(acc, 7) % 1000
  acc = g149(acc, 8) % 1000
  acc = g149(acc, 9) % 1000
  acc = g149(acc, 10) % 1000
end
do
  local function g150(a, b) return a + b * 5 end
  acc = g150(acc, 1) % 1000
  acc = g150(acc, 2) % 1000
  acc = g150(acc, 3) % 1000
  acc = g150(acc, 4) % 1000
  acc = g150(acc, 5) % 1000
  acc = g150(acc, 6) % 1000
  acc = g150(acc, 7) % 1000
  acc = g150(acc, 8) % 1000
  acc = g150(acc, 9) % 1000
  acc = g150(acc, 10) % 1000
end
do
  local function g151(a, b) return (a - 6) * b end
  acc = g151(acc, 1) % 1000
  acc = g151(acc, 2) % 1000
  acc = g151(acc, 3) % 1000
  acc = g151(acc, 4) % 1000
  acc = g151(acc, 5) % 1000
  acc = g151(acc, 6) % 1000
  acc = g151(acc, 7) % 1000
  acc = g151(acc, 8) % 1000
  acc = g151(acc, 9) % 1000
  acc = g151(acc, 10) % 1000
end
do
  local function g152(a, b) return a // 7 + b % 7 end
  acc = g152(acc, 1) % 1000
  acc = g152(acc, 2) % 1000
  acc = g152(acc, 3) % 1000
  acc = g152(acc, 4) % 1000
  acc = g152(acc, 5) % 1000
  acc = g152(acc, 6) % 1000
  acc = g152(acc, 7) % 1000
  acc = g152(acc, 8) % 1000
  acc = g152(acc, 9) % 1000
  acc = g152(acc, 10) % 1000
end
do
  local function g153(a, b) return a * 8 - b end
  acc = g153(acc, 1) % 1000
  acc = g153(acc, 2) % 1000
  acc = g153(acc, 3) % 1000
  acc = g153(acc, 4) % 1000
  acc = g153(acc, 5) % 1000
  acc = g153(acc, 6) % 1000
  acc = g153(acc, 7) % 1000
  acc = g153(acc, 8) % 1000
  acc = g153(acc, 9) % 1000
  acc = g153(acc, 10) % 1000
end
do
  local function g154(a, b) return (a + b) / 2 end
  acc = g154(acc, 1) % 1000
  acc = g154(acc, 2) % 1000
  acc = g154(acc, 3) % 1000
  acc = g154(acc, 4) % 1000
  acc = g154(acc, 5) % 1000
  acc = g154(acc, 6) % 1000
  acc = g154(acc, 7) % 1000
  acc = g154(acc, 8) % 1000
  acc = g154(acc, 9) % 1000
  acc = g154(acc, 10) % 1000
end
do
  local function g155(a, b) return a + b * 3 end
  acc = g155(acc, 1) % 1000
  acc = g155(acc, 2) % 1000
  acc = g155(acc, 3) % 1000
  acc = g155(acc, 4) % 1000
  acc = g155(acc, 5) % 1000
  acc = g155(acc, 6) % 1000
  acc = g155(acc, 7) % 1000
  acc = g155(acc, 8) % 1000
  acc = g155(acc, 9) % 1000
  acc = g155(acc, 10) % 1000
end
do
  local function g156(a, b) return (a - 4) * b end
  acc = g156(acc, 1) % 1000
  acc = g156(acc, 2) % 1000
  acc = g156(acc, 3) % 1000
  acc = g156(acc, 4) % 1000
  acc = g156(acc, 5) % 1000
  acc = g156(acc, 6) % 1000
  acc = g156(acc, 7) % 1000
  acc = g156(acc, 8) % 1000
  acc = g156(acc, 9) % 1000
  acc = g156(acc, 10) % 1000
end
do
  local function g157(a, b) return a // 5 + b % 5 end
  acc = g157(acc, 1) % 1000
  acc = g157(acc, 2) % 1000
  acc = g157(acc, 3) % 1000
  acc = g157(acc, 4) % 1000
  acc = g157(acc, 5) % 1000
  acc = g157(acc, 6) % 1000
  acc = g157(acc, 7) % 1000
  acc = g157(acc, 8) % 1000
  acc = g157(acc, 9) % 1000
  acc = g157(acc, 10) % 1000
end
do
  local function g158(a, b) return a * 6 - b end
  acc = g158(acc, 1) % 1000
  acc = g158(acc, 2) % 1000
  acc = g158(acc, 3) % 1000
  acc = g158(acc, 4) % 1000
  acc = g158(acc, 5) % 1000
  acc = g158(acc, 6) % 1000
  acc = g158(acc, 7) % 1000
  acc = g158(acc, 8) % 1000
  acc = g158(acc, 9) % 1000
  acc = g158(acc, 10) % 1000
end
do
  local function g159(a, b) return (a + b) / 7 end
  acc = g159(acc, 1) % 1000
  acc = g159(acc, 2) % 1000
  acc = g159(acc, 3) % 1000
  acc = g159(acc, 4) % 1000
  acc = g159(acc, 5) % 1000
  acc = g159(acc, 6) % 1000
  acc = g159(acc, 7) % 1000
  acc = g159(acc, 8) % 1000
  acc = g159(acc, 9) % 1000
  acc = g159(acc, 10) % 1000
end
do
  local function g160(a, b) return a + b * 8 end
  acc = g160(acc, 1) % 1000
  acc = g160(acc, 2) % 1000
  acc = g160(acc, 3) % 1000
  acc = g160(acc, 4) % 1000
  acc = g160(acc, 5) % 1000
  acc = g160(acc, 6) % 1000
  acc = g160(acc, 7) % 1000
  acc = g160(acc, 8) % 1000
  acc = g160(acc, 9) % 1000
  acc = g160(acc, 10) % 1000
end
do
  local function g161(a, b) return (a - 2) * b end
  acc = g161(acc, 1) % 1000
  acc = g161(acc, 2) % 1000
  acc = g161(acc, 3) % 1000
  acc = g161(acc, 4) % 1000
  acc = g161(acc, 5) % 1000
  acc = g161(acc, 6) % 1000
  acc = g161(acc, 7) % 1000
  acc = g161(acc, 8) % 1000
  acc = g161(acc, 9) % 1000
  acc = g161(acc, 10) % 1000
end
do
  local function g162(a, b) return a // 3 + b % 3 end
  acc = g162(acc, 1) % 1000
  acc = g162(acc, 2) % 1000
  acc = g162(acc, 3) % 1000
  acc = g162(acc, 4) % 1000
  acc = g162(acc, 5) % 1000
  acc = g162(acc, 6) % 1000
  acc = g162(acc, 7) % 1000
  acc = g162(acc, 8) % 1000
  acc = g162(acc, 9) % 1000
  acc = g162(acc, 10) % 1000
end
do
  local function g163(a, b) return a * 4 - b end
  acc = g163(acc, 1) % 1000
  acc = g163(acc, 2) % 1000
  acc = g163(acc, 3) % 1000
  acc = g163(acc, 4) % 1000
  acc = g163(acc, 5) % 1000
  acc = g163(acc, 6) % 1000
  acc = g163(acc, 7) % 1000
  acc = g163(acc, 8) % 1000
  acc = g163(acc, 9) % 1000
  acc = g163(acc, 10) % 1000
end
do
  local function g164(a, b) return (a + b) / 5 end
  acc = g164(acc, 1) % 1000
  acc = g164(acc, 2) % 1000
  acc = g164(acc, 3) % 1000
  acc = g164(acc, 4) % 1000
  acc = g164(acc, 5) % 1000
  acc = g164(acc, 6) % 1000
  acc = g164(acc, 7) % 1000
  acc = g164(acc, 8) % 1000
  acc = g164(acc, 9) % 1000
  acc = g164(acc, 10) % 1000
end
do
  local function g165(a, b) return a + b * 6 end
  acc = g165(acc, 1) % 1000
  acc = g165(acc, 2) % 1000
  acc = g165(acc, 3) % 1000
  acc = g165(acc, 4) % 1000
  acc = g165(acc, 5) % 1000
  acc = g165(acc, 6) % 1000
  acc = g165(acc, 7) % 1000
  acc = g165(acc, 8) % 1000
  acc = g165(acc, 9) % 1000
  acc = g165(acc, 10) % 1000
end
do
  local function g166(a, b) return (a - 7) * b end
  acc = g166(acc, 1) % 1000
  acc = g166(acc, 2) % 1000
  acc = g166(acc, 3) % 1000
  acc = g166(acc, 4) % 1000
  acc = g166(acc, 5) % 1000
  acc = g166(acc, 6) % 1000
  acc = g166(acc, 7) % 1000
  acc = g166(acc, 8) % 1000
  acc = g166(acc, 9) % 1000
  acc = g166(acc, 10) % 1000
end
do
  local function g167(a, b) return a // 8 + b % 8 end
  acc = g167(acc, 1) % 1000
  acc = g167(acc, 2) % 1000
  acc = g167(acc, 3) % 1000
  acc = g167(acc, 4) % 1000
  acc = g167(acc, 5) % 1000
  acc = g167(acc, 6) % 1000
  acc = g167(acc, 7) % 1000
  acc = g167(acc, 8) % 1000
  acc = g167(acc, 9) % 1000
  acc = g167(acc, 10) % 1000
end
do
  local function g168(a, b) return a * 2 - b end
  acc = g168(acc, 1) % 1000
  acc = g168(acc, 2) % 1000
  acc = g168(acc, 3) % 1000
  acc = g168(acc, 4) % 1000
  acc = g168(acc, 5) % 1000
  acc = g168(acc, 6) % 1000
  acc = g168(acc, 7) % 1000
  acc = g168(acc, 8) % 1000
  acc = g168(acc, 9) % 1000
  acc = g168(acc, 10) % 1000
end
do
  local function g169(a, b) return (a + b) / 3 end
  acc = g169(acc, 1) % 1000
  acc = g169(acc, 2) % 1000
  acc = g169(acc, 3) % 1000
  acc = g169(acc, 4) % 1000
  acc = g169(acc, 5) % 1000
  acc = g169(acc, 6) % 1000
  acc = g169(acc, 7) % 1000
  acc = g169(acc, 8) % 1000
  acc = g169(acc, 9) % 1000
  acc = g169(acc, 10) % 1000
end
do
  local function g170(a, b) return a + b * 4 end
  acc = g170(acc, 1) % 1000
  acc = g170(acc, 2) % 1000
  acc = g170(acc, 3) % 1000
  acc = g170(acc, 4) % 1000
  acc = g170(acc, 5) % 1000
  acc = g170(acc, 6) % 1000
  acc = g170(acc, 7) % 1000
  acc = g170(acc, 8) % 1000
  acc = g170(acc, 9) % 1000
  acc = g170(acc, 10) % 1000
end
do
  local function g171(a, b) return (a - 5) * b end
  acc = g171(acc, 1) % 1000
  acc = g171(acc, 2) % 1000
  acc = g171(acc, 3) % 1000
  acc = g171(acc, 4) % 1000
  acc = g171(acc, 5) % 1000
  acc = g171(acc, 6) % 1000
  acc = g171(acc, 7) % 1000
  acc = g171(acc, 8) % 1000
  acc = g171(acc, 9) % 1000
  acc = g171(acc, 10) % 1000
end
do
  local function g172(a, b) return a // 6 + b % 6 end
  acc = g172(acc, 1) % 1000
  acc = g172(acc, 2) % 1000
  acc = g172(acc, 3) % 1000
  acc = g172(acc, 4) % 1000
  acc = g172(acc, 5) % 1000
  acc = g172(acc, 6) % 1000
  acc = g172(acc, 7) % 1000
  acc = g172(acc, 8) % 1000
  acc = g172(acc, 9) % 1000
  acc = g172(acc, 10) % 1000
end
do
  local function g173(a, b) return a * 7 - b end
  acc = g173(acc, 1) % 1000
  acc = g173(acc, 2) % 1000
  acc = g173(acc, 3) % 1000
  acc = g173(acc, 4) % 1000
  acc = g173(acc, 5) % 1000
  acc = g173(acc, 6) % 1000
  acc = g173(acc, 7) % 1000
  acc = g173(acc, 8) % 1000
  acc = g173(acc, 9) % 1000
  acc = g173(acc, 10) % 1000
end
do
  local function g174(a, b) return (a + b) / 8 end
  acc = g174(acc, 1) % 1000
  acc = g174(acc, 2) % 1000
  acc = g174(acc, 3) % 1000
  acc = g174(acc, 4) % 1000
  acc = g174(acc, 5) % 1000
  acc = g174(acc, 6) % 1000
  acc = g174(acc, 7) % 1000
  acc = g174(acc, 8) % 1000
  acc = g174(acc, 9) % 1000
  acc = g174(acc, 10) % 1000
end
do
  local function g175(a, b) return a + b * 2 end
  acc = g175(acc, 1) % 1000
  acc = g175(acc, 2) % 1000
  acc = g175(acc, 3) % 1000
  acc = g175(acc, 4) % 1000
  acc = g175(acc, 5) % 1000
  acc = g175(acc, 6) % 1000
  acc = g175(acc, 7) % 1000
  acc = g175(acc, 8) % 1000
  acc = g175(acc, 9) % 1000
  acc = g175(acc, 10) % 1000
end
do
  local function g176(a, b) return (a - 3) * b end
  acc = g176(acc, 1) % 1000
  acc = g176(acc, 2) % 1000
  acc = g176(acc, 3) % 1000
  acc = g176(acc, 4) % 1000
  acc = g176(acc, 5) % 1000
  acc = g176(acc, 6) % 1000
  acc = g176(acc, 7) % 1000
  acc = g176(acc, 8) % 1000
  acc = g176(acc, 9) % 1000
  acc = g176(acc, 10) % 1000
end
do
  local function g177(a, b) return a // 4 + b % 4 end
  acc = g177(acc, 1) % 1000
  acc = g177(acc, 2) % 1000
  acc = g177(acc, 3) % 1000
  acc = g177(acc, 4) % 1000
  acc = g177(acc, 5) % 1000
  acc = g177(acc, 6) % 1000
  acc = g177(acc, 7) % 1000
  acc = g177(acc, 8) % 1000
  acc = g177(acc, 9) % 1000
  acc = g177(acc, 10) % 1000
end
do
  local function g178(a, b) return a * 5 - b end
  acc = g178(acc, 1) % 1000
  acc = g178(acc, 2) % 1000
  acc = g178(acc, 3) % 1000
  acc = g178(acc, 4) % 1000
  acc = g178(acc, 5) % 1000
  acc = g178(acc, 6) % 1000
  acc = g178(acc, 7) % 1000
  acc = g178(acc, 8) % 1000
  acc = g178(acc, 9) % 1000
  acc = g178(acc, 10) % 1000
end
do
  local function g179(a, b) return (a + b) / 6 end
  acc = g179(acc, 1) % 1000
  acc = g179(acc, 2) % 1000
  acc = g179(acc, 3) % 1000
  acc = g179(acc, 4) % 1000
  acc = g179(acc, 5) % 1000
  acc = g179(acc, 6) % 1000
  acc = g179(acc, 7) % 1000
  acc = g179(acc, 8) % 1000
  acc = g179(acc, 9) % 1000
  acc = g179(acc, 10) % 1000
end
do
  local function g180(a, b) return a + b * 7 end
  acc = g180(acc, 1) % 1000
  acc = g180(acc, 2) % 1000
  acc = g180(acc, 3) % 1000
  acc = g180(acc, 4) % 1000
  acc = g180(acc, 5) % 1000
  acc = g180(acc, 6) % 1000
  acc = g180(acc, 7) % 1000
  acc = g180(acc, 8) % 1000
  acc = g180(acc, 9) % 1000
  acc = g180(acc, 10) % 1000
end
do
  local function g181(a, b) return (a - 8) * b end
  acc = g181(acc, 1) % 1000
  acc = g181(acc, 2) % 1000
  acc = g181(acc, 3) % 1000
  acc = g181(acc, 4) % 1000
  acc = g181(acc, 5) % 1000
  acc = g181(acc, 6) % 1000
  acc = g181(acc, 7) % 1000
  acc = g181(acc, 8) % 1000
  acc = g181(acc, 9) % 1000
  acc = g181(acc, 10) % 1000
end
do
  local function g182(a, b) return a // 2 + b % 2 end
  acc = g182(acc, 1) % 1000
  acc = g182(acc, 2) % 1000
  acc = g182(acc, 3) % 1000
  acc = g182(acc, 4) % 1000
  acc = g182(acc, 5) % 1000
  acc = g182(acc, 6) % 1000
  acc = g182(acc, 7) % 1000
  acc = g182(acc, 8) % 1000
  acc = g182(acc, 9) % 1000
  acc = g182(acc, 10) % 1000
end
do
  local function g183(a, b) return a * 3 - b end
  acc = g183(acc, 1) % 1000
  acc = g183(acc, 2) % 1000
  acc = g183(acc, 3) % 1000
  acc = g183(acc, 4) % 1000
  acc = g183(acc, 5) % 1000
  acc = g183(acc, 6) % 1000
  acc = g183(acc, 7) % 1000
  acc = g183(acc, 8) % 1000
  acc = g183(acc, 9) % 1000
  acc = g183(acc, 10) % 1000
end
do
  local function g184(a, b) return (a + b) / 4 end
  acc = g184(acc, 1) % 1000
  acc = g184(acc, 2) % 1000
  acc = g184(acc, 3) % 1000
  acc = g184(acc, 4) % 1000
  acc = g184(acc, 5) % 1000
  acc = g184(acc, 6) % 1000
  acc = g184(acc, 7) % 1000
  acc = g184(acc, 8) % 1000
  acc = g184(acc, 9) % 1000
  acc = g184(acc, 10) % 1000
end
do
  local function g185(a, b) return a + b * 5 end
  acc = g185(acc, 1) % 1000
  acc = g185(acc, 2) % 1000
  acc = g185(acc, 3) % 1000
  acc = g185(acc, 4) % 1000
  acc = g185(acc, 5) % 1000
  acc = g185(acc, 6) % 1000
  acc = g185(acc, 7) % 1000
  acc = g185(acc, 8) % 1000
  acc = g185(acc, 9) % 1000
  acc = g185(acc, 10) % 1000
end
do
  local function g186(a, b) return (a - 6) * b end
  acc = g186(acc, 1) % 1000
  acc = g186(acc, 2) % 1000
  acc = g186(acc, 3) % 1000
  acc = g186(acc, 4) % 1000
  acc = g186(acc, 5) % 1000
  acc = g186(acc, 6) % 1000
  acc = g186(acc, 7) % 1000
  acc = g186(acc, 8) % 1000
  acc = g186(acc, 9) % 1000
  acc = g186(acc, 10) % 1000
end
do
  local function g187(a, b) return a // 7 + b % 7 end
  acc = g187(acc, 1) % 1000
  acc = g187(acc, 2) % 1000
  acc = g187(acc, 3) % 1000
  acc = g187(acc, 4) % 1000
  acc = g187(acc, 5) % 1000
  acc = g187(acc, 6) % 1000
  acc = g187(acc, 7) % 1000
  acc = g187(acc, 8) % 1000
  acc = g187(acc, 9) % 1000
  acc = g187(acc, 10) % 1000
end
do
  local function g188(a, b) return a * 8 - b end
  acc = g188(acc, 1) % 1000
  acc = g188(acc, 2) % 1000
  acc = g188(acc, 3) % 1000
  acc = g188(acc, 4) % 1000
  acc = g188(acc, 5) % 1000
  acc = g188(acc, 6) % 1000
  acc = g188(acc, 7) % 1000
  acc = g188(acc, 8) % 1000
  acc = g188(acc, 9) % 1000
  acc = g188(acc, 10) % 1000
end
do
  local function g189(a, b) return (a + b) / 2 end
  acc = g189(acc, 1) % 1000
  acc = g189(acc, 2) % 1000
  acc = g189(acc, 3) % 1000
  acc = g189(acc, 4) % 1000
  acc = g189(acc, 5) % 1000
  acc = g189(acc, 6) % 1000
  acc = g189(acc, 7) % 1000
  acc = g189(acc, 8) % 1000
  acc = g189(acc, 9) % 1000
  acc = g189(acc, 10) % 1000
end
do
  local function g190(a, b) return a + b * 3 end
  acc = g190(acc, 1) % 1000
  acc = g190(acc, 2) % 1000
  acc = g190(acc, 3) % 1000
  acc = g190(acc, 4) % 1000
  acc = g190(acc, 5) % 1000
  acc = g190(acc, 6) % 1000
  acc = g190(acc, 7) % 1000
  acc = g190(acc, 8) % 1000
  acc = g190(acc, 9) % 1000
  acc = g190(acc, 10) % 1000
end
do
  local function g191(a, b) return (a - 4) * b end
  acc = g191(acc, 1) % 1000
  acc = g191(acc, 2) % 1000
  acc = g191(acc, 3) % 1000
  acc = g191(acc, 4) % 1000
  acc = g191(acc, 5) % 1000
  acc = g191(acc, 6) % 1000
  acc = g191(acc, 7) % 1000
  acc = g191(acc, 8) % 1000
  acc = g191(acc, 9) % 1000
  acc = g191(acc, 10) % 1000
end
do
  local function g192(a, b) return a // 5 + b % 5 end
  acc = g192(acc, 1) % 1000
  acc = g192(acc, 2) % 1000
  acc = g192(acc, 3) % 1000
  acc = g192(acc, 4) % 1000
  acc = g192(acc, 5) % 1000
  acc = g192(acc, 6) % 1000
  acc = g192(acc, 7) % 1000
  acc = g192(acc, 8) % 1000
  acc = g192(acc, 9) % 1000
  acc = g192(acc, 10) % 1000
end
do
  local function g193(a, b) return a * 6 - b end
  acc = g193(acc, 1) % 1000
  acc = g193(acc, 2) % 1000
  acc = g193(acc, 3) % 1000
  acc = g193(acc, 4) % 1000
  acc = g193(acc, 5) % 1000
  acc = g193(acc, 6) % 1000
  acc = g193(acc, 7) % 1000
  acc = g193(acc, 8) % 1000
  acc = g193(acc, 9) % 1000
  acc = g193(acc, 10) % 1000
end
do
  local function g194(a, b) return (a + b) / 7 end
  acc = g194(acc, 1) % 1000
  acc = g194(acc, 2) % 1000
  acc = g194(acc, 3) % 1000
  acc = g194(acc, 4) % 1000
  acc = g194(acc, 5) % 1000
  acc = g194(acc, 6) % 1000
  acc = g194(acc, 7) % 1000
  acc = g194(acc, 8) % 1000
  acc = g194(acc, 9) % 1000
  acc = g194(acc, 10) % 1000
end
do
  local function g195(a, b) return a + b * 8 end
  acc = g195(acc, 1) % 1000
  acc = g195(acc, 2) % 1000
  acc = g195(acc, 3) % 1000
  acc = g195(acc, 4) % 1000
  acc = g195(acc, 5) % 1000
  acc = g195(acc, 6) % 1000
  acc = g195(acc, 7) % 1000
  acc = g195(acc, 8) % 1000
  acc = g195(acc, 9) % 1000
  acc = g195(acc, 10) % 1000
end
do
  local function g196(a, b) return (a - 2) * b end
  acc = g196(acc, 1) % 1000
  acc = g196(acc, 2) % 1000
  acc = g196(acc, 3) % 1000
  acc = g196(acc, 4) % 1000
  acc = g196(acc, 5) % 1000
  acc = g196(acc, 6) % 1000
  acc = g196(acc, 7) % 1000
  acc = g196(acc, 8) % 1000
  acc = g196(acc, 9) % 1000
  acc = g196(acc, 10) % 1000
end
do
  local function g197(a, b) return a // 3 + b % 3 end
  acc = g197(acc, 1) % 1000
  acc = g197(acc, 2) % 1000
  acc = g197(acc, 3) % 1000
  acc = g197(acc, 4) % 1000
  acc = g197(acc, 5) % 1000
  acc = g197(acc, 6) % 1000
  acc = g197(acc, 7) % 1000
  acc = g197(acc, 8) % 1000
  acc = g197(acc, 9) % 1000
  acc = g197(acc, 10) % 1000
end
do
  local function g198(a, b) return a * 4 - b end
  acc = g198(acc, 1) % 1000
  acc = g198(acc, 2) % 1000
  acc = g198(acc, 3) % 1000
  acc = g198(acc, 4) % 1000
  acc = g198(acc, 5) % 1000
  acc = g198(acc, 6) % 1000
  acc = g198(acc, 7) % 1000
  acc = g198(acc, 8) % 1000
  acc = g198(acc, 9) % 1000
  acc = g198(acc, 10) % 1000
end
do
  local function g199(a, b) return (a + b) / 5 end
  acc = g199(acc, 1) % 1000
  acc = g199(acc, 2) % 1000
  acc = g199(acc, 3) % 1000
  acc = g199(acc, 4) % 1000
  acc = g199(acc, 5) % 1000
  acc = g199(acc, 6) % 1000
  acc = g199(acc, 7) % 1000
  acc = g199(acc, 8) % 1000
  acc = g199(acc, 9) % 1000
  acc = g199(acc, 10) % 1000
end
do
  local function g200(a, b) return a + b * 6 end
  acc = g200(acc, 1) % 1000
  acc = g200(acc, 2) % 1000
  acc = g200(acc, 3) % 1000
  acc = g200(acc, 4) % 1000
  acc = g200(acc, 5) % 1000
  acc = g200(acc, 6) % 1000
  acc = g200(acc, 7) % 1000
  acc = g200(acc, 8) % 1000
  acc = g200(acc, 9) % 1000
  acc = g200(acc, 10) % 1000
end
do
  local function g201(a, b) return (a - 7) * b end
  acc = g201(acc, 1) % 1000
  acc = g201(acc, 2) % 1000
  acc = g201(acc, 3) % 1000
  acc = g201(acc, 4) % 1000
  acc = g201(acc, 5) % 1000
  acc = g201(acc, 6) % 1000
  acc = g201(acc, 7) % 1000
  acc = g201(acc, 8) % 1000
  acc = g201(acc, 9) % 1000
  acc = g201(acc, 10) % 1000
end
do
  local function g202(a, b) return a // 8 + b % 8 end
  acc = g202(acc, 1) % 1000
  acc = g202(acc, 2) % 1000
  acc = g202(acc, 3) % 1000
  acc = g202(acc, 4) % 1000
  acc = g202(acc, 5) % 1000
  acc = g202(acc, 6) % 1000
  acc = g202(acc, 7) % 1000
  acc = g202(acc, 8) % 1000
  acc = g202(acc, 9) % 1000
  acc = g202(acc, 10) % 1000
end
do
  local function g203(a, b) return a * 2 - b end
  acc = g203(acc, 1) % 1000
  acc = g203(acc, 2) % 1000
  acc = g203(acc, 3) % 1000
  acc = g203(acc, 4) % 1000
  acc = g203(acc, 5) % 1000
  acc = g203(acc, 6) % 1000
  acc = g203(acc, 7) % 1000
  acc = g203(acc, 8) % 1000
  acc = g203(acc, 9) % 1000
  acc = g203(acc, 10) % 1000
end
do
  local function g204(a, b) return (a + b) / 3 end
  acc = g204(acc, 1) % 1000
  acc = g204(acc, 2) % 1000
  acc = g204(acc, 3) % 1000
  acc = g204(acc, 4) % 1000
  acc = g204(acc, 5) % 1000
  acc = g204(acc, 6) % 1000
  acc = g204(acc, 7) % 1000
  acc = g204(acc, 8) % 1000
  acc = g204(acc, 9) % 1000
  acc = g204(acc, 10) % 1000
end
do
  local function g205(a, b) return a + b * 4 end
  acc = g205(acc, 1) % 1000
  acc = g205(acc, 2) % 1000
  acc = g205(acc, 3) % 1000
  acc = g205(acc, 4) % 1000
  acc = g205(acc, 5) % 1000
  acc = g205(acc, 6) % 1000
  acc = g205(acc, 7) % 1000
  acc = g205(acc, 8) % 1000
  acc = g205(acc, 9) % 1000
  acc = g205(acc, 10) % 1000
end
do
  local function g206(a, b) return (a - 5) * b end
  acc = g206(acc, 1) % 1000
  acc = g206(acc, 2) % 1000
  acc = g206(acc, 3) % 1000
  acc = g206(acc, 4) % 1000
  acc = g206(acc, 5) % 1000
  acc = g206(acc, 6) % 1000
  acc = g206(acc, 7) % 1000
  acc = g206(acc, 8) % 1000
  acc = g206(acc, 9) % 1000
  acc = g206(acc, 10) % 1000
end
do
  local function g207(a, b) return a // 6 + b % 6 end
  acc = g207(acc, 1) % 1000
  acc = g207(acc, 2) % 1000
  acc = g207(acc, 3) % 1000
  acc = g207(acc, 4) % 1000
  acc = g207(acc, 5) % 1000
  acc = g207(acc, 6) % 1000
  acc = g207(acc, 7) % 1000
  acc = g207(acc, 8) % 1000
  acc = g207(acc, 9) % 1000
  acc = g207(acc, 10) % 1000
end
do
  local function g208(a, b) return a * 7 - b end
  acc = g208(acc, 1) % 1000
  acc = g208(acc, 2) % 1000
  acc = g208(acc, 3) % 1000
  acc = g208(acc, 4) % 1000
  acc = g208(acc, 5) % 1000
  acc = g208(acc, 6) % 1000
  acc = g208(acc, 7) % 1000
  acc = g208(acc, 8) % 1000
  acc = g208(acc, 9) % 1000
  acc = g208(acc, 10) % 1000
end
do
  local function g209(a, b) return (a + b) / 8 end
  acc = g209(acc, 1) % 1000
  acc = g209(acc, 2) % 1000
  acc = g209(acc, 3) % 1000
  acc = g209(acc, 4) % 1000
  acc = g209(acc, 5) % 1000
  acc = g209(acc, 6) % 1000
  acc = g209(acc, 7) % 1000
  acc = g209(acc, 8) % 1000
  acc = g209(acc, 9) % 1000
  acc = g209(acc, 10) % 1000
end
do
  local function g210(a, b) return a + b * 2 end
  acc = g210(acc, 1) % 1000
  acc = g210(acc, 2) % 1000
  acc = g210(acc, 3) % 1000
  acc = g210(acc, 4) % 1000
  acc = g210(acc, 5) % 1000
  acc = g210(acc, 6) % 1000
  acc = g210(acc, 7) % 1000
  acc = g210(acc, 8) % 1000
  acc = g210(acc, 9) % 1000
  acc = g210(acc, 10) % 1000
end
do
  local function g211(a, b) return (a - 3) * b end
  acc = g211(acc, 1) % 1000
  acc = g211(acc, 2) % 1000
  acc = g211(acc, 3) % 1000
  acc = g211(acc, 4) % 1000
  acc = g211(acc, 5) % 1000
  acc = g211(acc, 6) % 1000
  acc = g211(acc, 7) % 1000
  acc = g211(acc, 8) % 1000
  acc = g211(acc, 9) % 1000
  acc = g211(acc, 10) % 1000
end
do
  local function g212(a, b) return a // 4 + b % 4 end
  acc = g212(acc, 1) % 1000
  acc = g212(acc, 2) % 1000
  acc = g212(acc, 3) % 1000
  acc = g212(acc, 4) % 1000
  acc = g212(acc, 5) % 1000
  acc = g212(acc, 6) % 1000
  acc = g212(acc, 7) % 1000
  acc = g212(acc, 8) % 1000
  acc = g212(acc, 9) % 1000
  acc = g212(acc, 10) % 1000
end
do
  local function g213(a, b) return a * 5 - b end
  acc = g213(acc, 1) % 1000
  acc = g213(acc, 2) % 1000
  acc = g213(acc, 3) % 1000
  acc = g213(acc, 4) % 1000
  acc = g213(acc, 5) % 1000
  acc = g213(acc, 6) % 1000
  acc = g213(acc, 7) % 1000
  acc = g213(acc, 8) % 1000
  acc = g213(acc, 9) % 1000
  acc = g213(acc, 10) % 1000
end
do
  local function g214(a, b) return (a + b) / 6 end
  acc = g214(acc, 1) % 1000
  acc = g214(acc, 2) % 1000
  acc = g214(acc, 3) % 1000
  acc = g214(acc, 4) % 1000
  acc = g214(acc, 5) % 1000
  acc = g214(acc, 6) % 1000
  acc = g214(acc, 7) % 1000
  acc = g214(acc, 8) % 1000
  acc = g214(acc, 9) % 1000
  acc = g214(acc, 10) % 1000
end
do
  local function g215(a, b) return a + b * 7 end
  acc = g215(acc, 1) % 1000
  acc = g215(acc, 2) % 1000
  acc = g215(acc, 3) % 1000
  acc = g215(acc, 4) % 1000
  acc = g215(acc, 5) % 1000
  acc = g215(acc, 6) % 1000
  acc = g215(acc, 7) % 1000
  acc = g215(acc, 8) % 1000
  acc = g215(acc, 9) % 1000
  acc = g215(acc, 10) % 1000
end
do
  local function g216(a, b) return (a - 8) * b end
  acc = g216(acc, 1) % 1000
  acc = g216(acc, 2) % 1000
  acc = g216(acc, 3) % 1000
  acc = g216(acc, 4) % 1000
  acc = g216(acc, 5) % 1000
  acc = g216(acc, 6) % 1000
  acc = g216(acc, 7) % 1000
  acc = g216(acc, 8) % 1000
  acc = g216(acc, 9) % 1000
  acc = g216(acc, 10) % 1000
end
do
  local function g217(a, b) return a // 2 + b % 2 end
  acc = g217(acc, 1) % 1000
  acc = g217(acc, 2) % 1000
  acc = g217(acc, 3) % 1000
  acc = g217(acc, 4) % 1000
  acc = g217(acc, 5) % 1000
  acc = g217(acc, 6) % 1000
  acc = g217(acc, 7) % 1000
  acc = g217(acc, 8) % 1000
  acc = g217(acc, 9) % 1000
  acc = g217(acc, 10) % 1000
end
do
  local function g218(a, b) return a * 3 - b end
  acc = g218(acc, 1) % 1000
  acc = g218(acc, 2) % 1000
  acc = g218(acc, 3) % 1000
  acc = g218(acc, 4) % 1000
  acc = g218(acc, 5) % 1000
  acc = g218(acc, 6) % 1000
  acc = g218(acc, 7) % 1000
  acc = g218(acc, 8) % 1000
  acc = g218(acc, 9) % 1000
  acc = g218(acc, 10) % 1000
end
do
  local function g219(a, b) return (a + b) / 4 end
  acc = g219(acc, 1) % 1000
  acc = g219(acc, 2) % 1000
  acc = g219(acc, 3) % 1000
  acc = g219(acc, 4) % 1000
  acc = g219(acc, 5) % 1000
  acc = g219(acc, 6) % 1000
  acc = g219(acc, 7) % 1000
  acc = g219(acc, 8) % 1000
  acc = g219(acc, 9) % 1000
  acc = g219(acc, 10) % 1000
end
do
  local function g220(a, b) return a + b * 5 end
  acc = g220(acc, 1) % 1000
  acc = g220(acc, 2) % 1000
  acc = g220(acc, 3) % 1000
  acc = g220(acc, 4) % 1000
  acc = g220(acc, 5) % 1000
  acc = g220(acc, 6) % 1000
  acc = g220(acc, 7) % 1000
  acc = g220(acc, 8) % 1000
  acc = g220(acc, 9) % 1000
  acc = g220(acc, 10) % 1000
end
do
  local function g221(a, b) return (a - 6) * b end
  acc = g221(acc, 1) % 1000
  acc = g221(acc, 2) % 1000
  acc = g221(acc, 3) % 1000
  acc = g221(acc, 4) % 1000
  acc = g221(acc, 5) % 1000
  acc = g221(acc, 6) % 1000
  acc = g221(acc, 7) % 1000
  acc = g221(acc, 8) % 1000
  acc = g221(acc, 9) % 1000
  acc = g221(acc, 10) % 1000
end
do
  local function g222(a, b) return a // 7 + b % 7 end
  acc = g222(acc, 1) % 1000
  acc = g222(acc, 2) % 1000
  acc = g222(acc, 3) % 1000
  acc = g222(acc, 4) % 1000
  acc = g222(acc, 5) % 1000
  acc = g222(acc, 6) % 1000
  acc = g222(acc, 7) % 1000
  acc = g222(acc, 8) % 1000
  acc = g222(acc, 9) % 1000
  acc = g222(acc, 10) % 1000
end
do
  local function g223(a, b) return a * 8 - b end
  acc = g223(acc, 1) % 1000
  acc = g223(acc, 2) % 1000
  acc = g223(acc, 3) % 1000
  acc = g223(acc, 4) % 1000
  acc = g223(acc, 5) % 1000
  acc = g223(acc, 6) % 1000
  acc = g223(acc, 7) % 1000
  acc = g223(acc, 8) % 1000
  acc = g223(acc, 9) % 1000
  acc = g223(acc, 10) % 1000
end
do
  local function g224(a, b) return (a + b) / 2 end
  acc = g224(acc, 1) % 1000
  acc = g224(acc, 2) % 1000
  acc = g224(acc, 3) % 1000
  acc = g224(acc, 4) % 1000
  acc = g224(acc, 5) % 1000
  acc = g224(acc, 6) % 1000
  acc = g224(acc, 7) % 1000
  acc = g224(acc, 8) % 1000
  acc = g224(acc, 9) % 1000
  acc = g224(acc, 10) % 1000
end
do
  local function g225(a, b) return a + b * 3 end
  acc = g225(acc, 1) % 1000
  acc = g225(acc, 2) % 1000
  acc = g225(acc, 3) % 1000
  acc = g225(acc, 4) % 1000
  acc = g225(acc, 5) % 1000
  acc = g225(acc, 6) % 1000
  acc = g225(acc, 7) % 1000
  acc = g225(acc, 8) % 1000
  acc = g225(acc, 9) % 1000
  acc = g225(acc, 10) % 1000
end
do
  local function g226(a, b) return (a - 4) * b end
  acc = g226(acc, 1) % 1000
  acc = g226(acc, 2) % 1000
  acc = g226(acc, 3) % 1000
  acc = g226(acc, 4) % 1000
  acc = g226(acc, 5) % 1000
  acc = g226(acc, 6) % 1000
  acc = g226(acc, 7) % 1000
  acc = g226(acc, 8) % 1000
  acc = g226(acc, 9) % 1000
  acc = g226(acc, 10) % 1000
end
do
  local function g227(a, b) return a // 5 + b % 5 end
  acc = g227(acc, 1) % 1000
  acc = g227(acc, 2) % 1000
  acc = g227(acc, 3) % 1000
  acc = g227(acc, 4) % 1000
  acc = g227(acc, 5) % 1000
  acc = g227(acc, 6) % 1000
  acc = g227(acc, 7) % 1000
  acc = g227(acc, 8) % 1000
  acc = g227(acc, 9) % 1000
  acc = g227(acc, 10) % 1000
end
do
  local function g228(a, b) return a * 6 - b end
  acc = g228(acc, 1) % 1000
  acc = g228(acc, 2) % 1000
  acc = g228(acc, 3) % 1000
  acc = g228(acc, 4) % 1000
  acc = g228(acc, 5) % 1000
  acc = g228(acc, 6) % 1000
  acc = g228(acc, 7) % 1000
  acc = g228(acc, 8) % 1000
  acc = g228(acc, 9) % 1000
  acc = g228(acc, 10) % 1000
end
do
  local function g229(a, b) return (a + b) / 7 end
  acc = g229(acc, 1) % 1000
  acc = g229(acc, 2) % 1000
  acc = g229(acc, 3) % 1000
  acc = g229(acc, 4) % 1000
  acc = g229(acc, 5) % 1000
  acc = g229(acc, 6) % 1000
  acc = g229(acc, 7) % 1000
  acc = g229(acc, 8) % 1000
  acc = g229(acc, 9) % 1000
  acc = g229(acc, 10) % 1000
end
do
  local function g230(a, b) return a + b * 8 end
  acc = g230(acc, 1) % 1000
  acc = g230(acc, 2) % 1000
  acc = g230(acc, 3) % 1000
  acc = g230(acc, 4) % 1000
  acc = g230(acc, 5) % 1000
  acc = g230(acc, 6) % 1000
  acc = g230(acc, 7) % 1000
  acc = g230(acc, 8) % 1000
  acc = g230(acc, 9) % 1000
  acc = g230(acc, 10) % 1000
end
do
  local function g231(a, b) return (a - 2) * b end
  acc = g231(acc, 1) % 1000
  acc = g231(acc, 2) % 1000
  acc = g231(acc, 3) % 1000
  acc = g231(acc, 4) % 1000
  acc = g231(acc, 5) % 1000
  acc = g231(acc, 6) % 1000
  acc = g231(acc, 7) % 1000
  acc = g231(acc, 8) % 1000
  acc = g231(acc, 9) % 1000
  acc = g231(acc, 10) % 1000
end
do
  local function g232(a, b) return a // 3 + b % 3 end
  acc = g232(acc, 1) % 1000
  acc = g232(acc, 2) % 1000
  acc = g232(acc, 3) % 1000
  acc = g232(acc, 4) % 1000
  acc = g232(acc, 5) % 1000
  acc = g232(acc, 6) % 1000
  acc = g232(acc, 7) % 1000
  acc = g232(acc, 8) % 1000
  acc = g232(acc, 9) % 1000
  acc = g232(acc, 10) % 1000
end
do
  local function g233(a, b) return a * 4 - b end
  acc = g233(acc, 1) % 1000
  acc = g233(acc, 2) % 1000
  acc = g233(acc, 3) % 1000
  acc = g233(acc, 4) % 1000
  acc = g233(acc, 5) % 1000
  acc = g233(acc, 6) % 1000
  acc = g233(acc, 7) % 1000
  acc = g233(acc, 8) % 1000
  acc = g233(acc, 9) % 1000
  acc = g233(acc, 10) % 1000
end
do
  local function g234(a, b) return (a + b) / 5 end
  acc = g234(acc, 1) % 1000
  acc = g234(acc, 2) % 1000
  acc = g234(acc, 3) % 1000
  acc = g234(acc, 4) % 1000
  acc = g234(acc, 5) % 1000
  acc = g234(acc, 6) % 1000
  acc = g234(acc, 7) % 1000
  acc = g234(acc, 8) % 1000
  acc = g234(acc, 9) % 1000
  acc = g234(acc, 10) % 1000
end
do
  local function g235(a, b) return a + b * 6 end
  acc = g235(acc, 1) % 1000
  acc = g235(acc, 2) % 1000
  acc = g235(acc, 3) % 1000
  acc = g235(acc, 4) % 1000
  acc = g235(acc, 5) % 1000
  acc = g235(acc, 6) % 1000
  acc = g235(acc, 7) % 1000
  acc = g235(acc, 8) % 1000
  acc = g235(acc, 9) % 1000
  acc = g235(acc, 10) % 1000
end
do
  local function g236(a, b) return (a - 7) * b end
  acc = g236(acc, 1) % 1000
  acc = g236(acc, 2) % 1000
  acc = g236(acc, 3) % 1000
  acc = g236(acc, 4) % 1000
  acc = g236(acc, 5) % 1000
  acc = g236(acc, 6) % 1000
  acc = g236(acc, 7) % 1000
  acc = g236(acc, 8) % 1000
  acc = g236(acc, 9) % 1000
  acc = g236(acc, 10) % 1000
end
do
  local function g237(a, b) return a // 8 + b % 8 end
  acc = g237(acc, 1) % 1000
  acc = g237(acc, 2) % 1000
  acc = g237(acc, 3) % 1000
  acc = g237(acc, 4) % 1000
  acc = g237(acc, 5) % 1000
  acc = g237(acc, 6) % 1000
  acc = g237(acc, 7) % 1000
  acc = g237(acc, 8) % 1000
  acc = g237(acc, 9) % 1000
  acc = g237(acc, 10) % 1000
end
do
  local function g238(a, b) return a * 2 - b end
  acc = g238(acc, 1) % 1000
  acc = g238(acc, 2) % 1000
  acc = g238(acc, 3) % 1000
  acc = g238(acc, 4) % 1000
  acc = g238(acc, 5) % 1000
  acc = g238(acc, 6) % 1000
  acc = g238(acc, 7) % 1000
  acc = g238(acc, 8) % 1000
  acc = g238(acc, 9) % 1000
  acc = g238(acc, 10) % 1000
end
do
  local function g239(a, b) return (a + b) / 3 end
  acc = g239(acc, 1) % 1000
  acc = g239(acc, 2) % 1000
  acc = g239(acc, 3) % 1000
  acc = g239(acc, 4) % 1000
  acc = g239(acc, 5) % 1000
  acc = g239(acc, 6) % 1000
  acc = g239(acc, 7) % 1000
  acc = g239(acc, 8) % 1000
  acc = g239(acc, 9) % 1000
  acc = g239(acc, 10) % 1000
end
do
  local function g240(a, b) return a + b * 4 end
  acc = g240(acc, 1) % 1000
  acc = g240(acc, 2) % 1000
  acc = g240(acc, 3) % 1000
  acc = g240(acc, 4) % 1000
  acc = g240(acc, 5) % 1000
  acc = g240(acc, 6) % 1000
  acc = g240(acc, 7) % 1000
  acc = g240(acc, 8) % 1000
  acc = g240(acc, 9) % 1000
  acc = g240(acc, 10) % 1000
end
do
  local function g241(a, b) return (a - 5) * b end
  acc = g241(acc, 1) % 1000
  acc = g241(acc, 2) % 1000
  acc = g241(acc, 3) % 1000
  acc = g241(acc, 4) % 1000
  acc = g241(acc, 5) % 1000
  acc = g241(acc, 6) % 1000
  acc = g241(acc, 7) % 1000
  acc = g241(acc, 8) % 1000
  acc = g241(acc, 9) % 1000
  acc = g241(acc, 10) % 1000
end
do
  local function g242(a, b) return a // 6 + b % 6 end
  acc = g242(acc, 1) % 1000
  acc = g242(acc, 2) % 1000
  acc = g242(acc, 3) % 1000
  acc = g242(acc, 4) % 1000
  acc = g242(acc, 5) % 1000
  acc = g242(acc, 6) % 1000
  acc = g242(acc, 7) % 1000
  acc = g242(acc, 8) % 1000
  acc = g242(acc, 9) % 1000
  acc = g242(acc, 10) % 1000
end
do
  local function g243(a, b) return a * 7 - b end
  acc = g243(acc, 1) % 1000
  acc = g243(acc, 2) % 1000
  acc = g243(acc, 3) % 1000
  acc = g243(acc, 4) % 1000
  acc = g243(acc, 5) % 1000
  acc = g243(acc, 6) % 1000
  acc = g243(acc, 7) % 1000
  acc = g243(acc, 8) % 1000
  acc = g243(acc, 9) % 1000
  acc = g243(acc, 10) % 1000
end
do
  local function g244(a, b) return (a + b) / 8 end
  acc = g244(acc, 1) % 1000
  acc = g244(acc, 2) % 1000
  acc = g244(acc, 3) % 1000
  acc = g244(acc, 4) % 1000
  acc = g244(acc, 5) % 1000
  acc = g244(acc, 6) % 1000
  acc = g244(acc, 7) % 1000
  acc = g244(acc, 8) % 1000
  acc = g244(acc, 9) % 1000
  acc = g244(acc, 10) % 1000
end
do
  local function g245(a, b) return a + b * 2 end
  acc = g245(acc, 1) % 1000
  acc = g245(acc, 2) % 1000
  acc = g245(acc, 3) % 1000
  acc = g245(acc, 4) % 1000
  acc = g245(acc, 5) % 1000
  acc = g245(acc, 6) % 1000
  acc = g245(acc, 7) % 1000
  acc = g245(acc, 8) % 1000
  acc = g245(acc, 9) % 1000
  acc = g245(acc, 10) % 1000
end
do
  local function g246(a, b) return (a - 3) * b end
  acc = g246(acc, 1) % 1000
  acc = g246(acc, 2) % 1000
  acc = g246(acc, 3) % 1000
  acc = g246(acc, 4) % 1000
  acc = g246(acc, 5) % 1000
  acc = g246(acc, 6) % 1000
  acc = g246(acc, 7) % 1000
  acc = g246(acc, 8) % 1000
  acc = g246(acc, 9) % 1000
  acc = g246(acc, 10) % 1000
end
do
  local function g247(a, b) return a // 4 + b % 4 end
  acc = g247(acc, 1) % 1000
  acc = g247(acc, 2) % 1000
  acc = g247(acc, 3) % 1000
  acc = g247(acc, 4) % 1000
  acc = g247(acc, 5) % 1000
  acc = g247(acc, 6) % 1000
  acc = g247(acc, 7) % 1000
  acc = g247(acc, 8) % 1000
  acc = g247(acc, 9) % 1000
  acc = g247(acc, 10) % 1000
end
do
  local function g248(a, b) return a * 5 - b end
  acc = g248(acc, 1) % 1000
  acc = g248(acc, 2) % 1000
  acc = g248(acc, 3) % 1000
  acc = g248(acc, 4) % 1000
  acc = g248(acc, 5) % 1000
  acc = g248(acc, 6) % 1000
  acc = g248(acc, 7) % 1000
  acc = g248(acc, 8) % 1000
  acc = g248(acc, 9) % 1000
  acc = g248(acc, 10) % 1000
end
do
  local function g249(a, b) return (a + b) / 6 end
  acc = g249(acc, 1) % 1000
  acc = g249(acc, 2) % 1000
  acc = g249(acc, 3) % 1000
  acc = g249(acc, 4) % 1000
  acc = g249(acc, 5) % 1000
  acc = g249(acc, 6) % 1000
  acc = g249(acc, 7) % 1000
  acc = g249(acc, 8) % 1000
  acc = g249(acc, 9) % 1000
  acc = g249(acc, 10) % 1000
end
do
  local function g250(a, b) return a + b * 7 end
  acc = g250(acc, 1) % 1000
  acc = g250(acc, 2) % 1000
  acc = g250(acc, 3) % 1000
  acc = g250(acc, 4) % 1000
  acc = g250(acc, 5) % 1000
  acc = g250(acc, 6) % 1000
  acc = g250(acc, 7) % 1000
  acc = g250(acc, 8) % 1000
  acc = g250(acc, 9) % 1000
  acc = g250(acc, 10) % 1000
end
do
  local function g251(a, b) return (a - 8) * b end
  acc = g251(acc, 1) % 1000
  acc = g251(acc, 2) % 1000
  acc = g251(acc, 3) % 1000
  acc = g251(acc, 4) % 1000
  acc = g251(acc, 5) % 1000
  acc = g251(acc, 6) % 1000
  acc = g251(acc, 7) % 1000
  acc = g251(acc, 8) % 1000
  acc = g251(acc, 9) % 1000
  acc = g251(acc, 10) % 1000
end
do
  local function g252(a, b) return a // 2 + b % 2 end
  acc = g252(acc, 1) % 1000
  acc = g252(acc, 2) % 1000
  acc = g252(acc, 3) % 1000
  acc = g252(acc, 4) % 1000
  acc = g252(acc, 5) % 1000
  acc = g252(acc, 6) % 1000
  acc = g252(acc, 7) % 1000
  acc = g252(acc, 8) % 1000
  acc = g252(acc, 9) % 1000
  acc = g252(acc, 10) % 1000
end
do
  local function g253(a, b) return a * 3 - b end
  acc = g253(acc, 1) % 1000
  acc = g253(acc, 2) % 1000
  acc = g253(acc, 3) % 1000
  acc = g253(acc, 4) % 1000
  acc = g253(acc, 5) % 1000
  acc = g253(acc, 6) % 1000
  acc = g253(acc, 7) % 1000
  acc = g253(acc, 8) % 1000
  acc = g253(acc, 9) % 1000
  acc = g253(acc, 10) % 1000
end
do
  local function g254(a, b) return (a + b) / 4 end
  acc = g254(acc, 1) % 1000
  acc = g254(acc, 2) % 1000
  acc = g254(acc, 3) % 1000
  acc = g254(acc, 4) % 1000
  acc = g254(acc, 5) % 1000
  acc = g254(acc, 6) % 1000
  acc = g254(acc, 7) % 1000
  acc = g254(acc, 8) % 1000
  acc = g254(acc, 9) % 1000
  acc = g254(acc, 10) % 1000
end
do
  local function g255(a, b) return a + b * 5 end
  acc = g255(acc, 1) % 1000
  acc = g255(acc, 2) % 1000
  acc = g255(acc, 3) % 1000
  acc = g255(acc, 4) % 1000
  acc = g255(acc, 5) % 1000
  acc = g255(acc, 6) % 1000
  acc = g255(acc, 7) % 1000
  acc = g255(acc, 8) % 1000
  acc = g255(acc, 9) % 1000
  acc = g255(acc, 10) % 1000
end
do
  local function g256(a, b) return (a - 6) * b end
  acc = g256(acc, 1) % 1000
  acc = g256(acc, 2) % 1000
  acc = g256(acc, 3) % 1000
  acc = g256(acc, 4) % 1000
  acc = g256(acc, 5) % 1000
  acc = g256(acc, 6) % 1000
  acc = g256(acc, 7) % 1000
  acc = g256(acc, 8) % 1000
  acc = g256(acc, 9) % 1000
  acc = g256(acc, 10) % 1000
end
do
  local function g257(a, b) return a // 7 + b % 7 end
  acc = g257(acc, 1) % 1000
  acc = g257(acc, 2) % 1000
  acc = g257(acc, 3) % 1000
  acc = g257(acc, 4) % 1000
  acc = g257(acc, 5) % 1000
  acc = g257(acc, 6) % 1000
  acc = g257(acc, 7) % 1000
  acc = g257(acc, 8) % 1000
  acc = g257(acc, 9) % 1000
  acc = g257(acc, 10) % 1000
end
do
  local function g258(a, b) return a * 8 - b end
  acc = g258(acc, 1) % 1000
  acc = g258(acc, 2) % 1000
  acc = g258(acc, 3) % 1000
  acc = g258(acc, 4) % 1000
  acc = g258(acc, 5) % 1000
  acc = g258(acc, 6) % 1000
  acc = g258(acc, 7) % 1000
  acc = g258(acc, 8) % 1000
  acc = g258(acc, 9) % 1000
  acc = g258(acc, 10) % 1000
end
do
  local function g259(a, b) return (a + b) / 2 end
  acc = g259(acc, 1) % 1000
  acc = g259(acc, 2) % 1000
  acc = g259(acc, 3) % 1000
  acc = g259(acc, 4) % 1000
  acc = g259(acc, 5) % 1000
  acc = g259(acc, 6) % 1000
  acc = g259(acc, 7) % 1000
  acc = g259(acc, 8) % 1000
  acc = g259(acc, 9) % 1000
  acc = g259(acc, 10) % 1000
end
do
  local function g260(a, b) return a + b * 3 end
  acc = g260(acc, 1) % 1000
  acc = g260(acc, 2) % 1000
  acc = g260(acc, 3) % 1000
  acc = g260(acc, 4) % 1000
  acc = g260(acc, 5) % 1000
  acc = g260(acc, 6) % 1000
  acc = g260(acc, 7) % 1000
  acc = g260(acc, 8) % 1000
  acc = g260(acc, 9) % 1000
  acc = g260(acc, 10) % 1000
end
do
  local function g261(a, b) return (a - 4) * b end
  acc = g261(acc, 1) % 1000
  acc = g261(acc, 2) % 1000
  acc = g261(acc, 3) % 1000
  acc = g261(acc, 4) % 1000
  acc = g261(acc, 5) % 1000
  acc = g261(acc, 6) % 1000
  acc = g261(acc, 7) % 1000
  acc = g261(acc, 8) % 1000
  acc = g261(acc, 9) % 1000
  acc = g261(acc, 10) % 1000
end
do
  local function g262(a, b) return a // 5 + b % 5 end
  acc = g262(acc, 1) % 1000
  acc = g262(acc, 2) % 1000
  acc = g262(acc, 3) % 1000
  acc = g262(acc, 4) % 1000
  acc = g262(acc, 5) % 1000
  acc = g262(acc, 6) % 1000
  acc = g262(acc, 7) % 1000
  acc = g262(acc, 8) % 1000
  acc = g262(acc, 9) % 1000
  acc = g262(acc, 10) % 1000
end
do
  local function g263(a, b) return a * 6 - b end
  acc = g263(acc, 1) % 1000
  acc = g263(acc, 2) % 1000
  acc = g263(acc, 3) % 1000
  acc = g263(acc, 4) % 1000
  acc = g263(acc, 5) % 1000
  acc = g263(acc, 6) % 1000
  acc = g263(acc, 7) % 1000
  acc = g263(acc, 8) % 1000
  acc = g263(acc, 9) % 1000
  acc = g263(acc, 10) % 1000
end
do
  local function g264(a, b) return (a + b) / 7 end
  acc = g264(acc, 1) % 1000
  acc = g264(acc, 2) % 1000
  acc = g264(acc, 3) % 1000
  acc = g264(acc, 4) % 1000
  acc = g264(acc, 5) % 1000
  acc = g264(acc, 6) % 1000
  acc = g264(acc, 7) % 1000
  acc = g264(acc, 8) % 1000
  acc = g264(acc, 9) % 1000
  acc = g264(acc, 10) % 1000
end
do
  local function g265(a, b) return a + b * 8 end
  acc = g265(acc, 1) % 1000
  acc = g265(acc, 2) % 1000
  acc = g265(acc, 3) % 1000
  acc = g265(acc, 4) % 1000
  acc = g265(acc, 5) % 1000
  acc = g265(acc, 6) % 1000
  acc = g265(acc, 7) % 1000
  acc = g265(acc, 8) % 1000
  acc = g265(acc, 9) % 1000
  acc = g265(acc, 10) % 1000
end
do
  local function g266(a, b) return (a - 2) * b end
  acc = g266(acc, 1) % 1000
  acc = g266(acc, 2) % 1000
  acc = g266(acc, 3) % 1000
  acc = g266(acc, 4) % 1000
  acc = g266(acc, 5) % 1000
  acc = g266(acc, 6) % 1000
  acc = g266(acc, 7) % 1000
  acc = g266(acc, 8) % 1000
  acc = g266(acc, 9) % 1000
  acc = g266(acc, 10) % 1000
end
do
  local function g267(a, b) return a // 3 + b % 3 end
  acc = g267(acc, 1) % 1000
  acc = g267(acc, 2) % 1000
  acc = g267(acc, 3) % 1000
  acc = g267(acc, 4) % 1000
  acc = g267(acc, 5) % 1000
  acc = g267(acc, 6) % 1000
  acc = g267(acc, 7) % 1000
  acc = g267(acc, 8) % 1000
  acc = g267(acc, 9) % 1000
  acc = g267(acc, 10) % 1000
end
do
  local function g268(a, b) return a * 4 - b end
  acc = g268(acc, 1) % 1000
  acc = g268(acc, 2) % 1000
  acc = g268(acc, 3) % 1000
  acc = g268(acc, 4) % 1000
  acc = g268(acc, 5) % 1000
  acc = g268(acc, 6) % 1000
  acc = g268(acc, 7) % 1000
  acc = g268(acc, 8) % 1000
  acc = g268(acc, 9) % 1000
  acc = g268(acc, 10) % 1000
end
do
  local function g269(a, b) return (a + b) / 5 end
  acc = g269(acc, 1) % 1000
  acc = g269(acc, 2) % 1000
  acc = g269(acc, 3) % 1000
  acc = g269(acc, 4) % 1000
  acc = g269(acc, 5) % 1000
  acc = g269(acc, 6) % 1000
  acc = g269(acc, 7) % 1000
  acc = g269(acc, 8) % 1000
  acc = g269(acc, 9) % 1000
  acc = g269(acc, 10) % 1000
end
do
  local function g270(a, b) return a + b * 6 end
  acc = g270(acc, 1) % 1000
  acc = g270(acc, 2) % 1000
  acc = g270(acc, 3) % 1000
  acc = g270(acc, 4) % 1000
  acc = g270(acc, 5) % 1000
  acc = g270(acc, 6) % 1000
  acc = g270(acc, 7) % 1000
  acc = g270(acc, 8) % 1000
  acc = g270(acc, 9) % 1000
  acc = g270(acc, 10) % 1000
end
do
  local function g271(a, b) return (a - 7) * b end
  acc = g271(acc, 1) % 1000
  acc = g271(acc, 2) % 1000
  acc = g271(acc, 3) % 1000
  acc = g271(acc, 4) % 1000
  acc = g271(acc, 5) % 1000
  acc = g271(acc, 6) % 1000
  acc = g271(acc, 7) % 1000
  acc = g271(acc, 8) % 1000
  acc = g271(acc, 9) % 1000
  acc = g271(acc, 10) % 1000
end
do
  local function g272(a, b) return a // 8 + b % 8 end
  acc = g272(acc, 1) % 1000
  acc = g272(acc, 2) % 1000
  acc = g272(acc, 3) % 1000
  acc = g272(acc, 4) % 1000
  acc = g272(acc, 5) % 1000
  acc = g272(acc, 6) % 1000
  acc = g272(acc, 7) % 1000
  acc = g272(acc, 8) % 1000
  acc = g272(acc, 9) % 1000
  acc = g272(acc, 10) % 1000
end
do
  local function g273(a, b) return a * 2 - b end
  acc = g273(acc, 1) % 1000
  acc = g273(acc, 2) % 1000
  acc = g273(acc, 3) % 1000
  acc = g273(acc, 4) % 1000
  acc = g273(acc, 5) % 1000
  acc = g273(acc, 6) % 1000
  acc = g273(acc, 7) % 1000
  acc = g273(acc, 8) % 1000
  acc = g273(acc, 9) % 1000
  acc = g273(acc, 10) % 1000
end
do
  local function g274(a, b) return (a + b) / 3 end
  acc = g274(acc, 1) % 1000
  acc = g274(acc, 2) % 1000
  acc = g274(acc, 3) % 1000
  acc = g274(acc, 4) % 1000
  acc = g274(acc, 5) % 1000
  acc = g274(acc, 6) % 1000
  acc = g274(acc, 7) % 1000
  acc = g274(acc, 8) % 1000
  acc = g274(acc, 9) % 1000
  acc = g274(acc, 10) % 1000
end
do
  local function g275(a, b) return a + b * 4 end
  acc = g275(acc, 1) % 1000
  acc = g275(acc, 2) % 1000
  acc = g275(acc, 3) % 1000
  acc = g275(acc, 4) % 1000
  acc = g275(acc, 5) % 1000
  acc = g275(acc, 6) % 1000
  acc = g275(acc, 7) % 1000
  acc = g275(acc, 8) % 1000
  acc = g275(acc, 9) % 1000
  acc = g275(acc, 10) % 1000
end
do
  local function g276(a, b) return (a - 5) * b end
  acc = g276(acc, 1) % 1000
  acc = g276(acc, 2) % 1000
  acc = g276(acc, 3) % 1000
  acc = g276(acc, 4) % 1000
  acc = g276(acc, 5) % 1000
  acc = g276(acc, 6) % 1000
  acc = g276(acc, 7) % 1000
  acc = g276(acc, 8) % 1000
  acc = g276(acc, 9) % 1000
  acc = g276(acc, 10) % 1000
end
do
  local function g277(a, b) return a // 6 + b % 6 end
  acc = g277(acc, 1) % 1000
  acc = g277(acc, 2) % 1000
  acc = g277(acc, 3) % 1000
  acc = g277(acc, 4) % 1000
  acc = g277(acc, 5) % 1000
  acc = g277(acc, 6) % 1000
  acc = g277(acc, 7) % 1000
  acc = g277(acc, 8) % 1000
  acc = g277(acc, 9) % 1000
  acc = g277(acc, 10) % 1000
end
do
  local function g278(a, b) return a * 7 - b end
  acc = g278(acc, 1) % 1000
  acc = g278(acc, 2) % 1000
  acc = g278(acc, 3) % 1000
  acc = g278(acc, 4) % 1000
  acc = g278(acc, 5) % 1000
  acc = g278(acc, 6) % 1000
  acc = g278(acc, 7) % 1000
  acc = g278(acc, 8) % 1000
  acc = g278(acc, 9) % 1000
  acc = g278(acc, 10) % 1000
end
do
  local function g279(a, b) return (a + b) / 8 end
  acc = g279(acc, 1) % 1000
  acc = g279(acc, 2) % 1000
  acc = g279(acc, 3) % 1000
  acc = g279(acc, 4) % 1000
  acc = g279(acc, 5) % 1000
  acc = g279(acc, 6) % 1000
  acc = g279(acc, 7) % 1000
  acc = g279(acc, 8) % 1000
  acc = g279(acc, 9) % 1000
  acc = g279(acc, 10) % 1000
end
do
  local function g280(a, b) return a + b * 2 end
  acc = g280(acc, 1) % 1000
  acc = g280(acc, 2) % 1000
  acc = g280(acc, 3) % 1000
  acc = g280(acc, 4) % 1000
  acc = g280(acc, 5) % 1000
  acc = g280(acc, 6) % 1000
  acc = g280(acc, 7) % 1000
  acc = g280(acc, 8) % 1000
  acc = g280(acc, 9) % 1000
  acc = g280(acc, 10) % 1000
end
do
  local function g281(a, b) return (a - 3) * b end
  acc = g281(acc, 1) % 1000
  acc = g281(acc, 2) % 1000
  acc = g281(acc, 3) % 1000
  acc = g281(acc, 4) % 1000
  acc = g281(acc, 5) % 1000
  acc = g281(acc, 6) % 1000
  acc = g281(acc, 7) % 1000
  acc = g281(acc, 8) % 1000
  acc = g281(acc, 9) % 1000
  acc = g281(acc, 10) % 1000
end
do
  local function g282(a, b) return a // 4 + b % 4 end
  acc = g282(acc, 1) % 1000
  acc = g282(acc, 2) % 1000
  acc = g282(acc, 3) % 1000
  acc = g282(acc, 4) % 1000
  acc = g282(acc, 5) % 1000
  acc = g282(acc, 6) % 1000
  acc = g282(acc, 7) % 1000
  acc = g282(acc, 8) % 1000
  acc = g282(acc, 9) % 1000
  acc = g282(acc, 10) % 1000
end
do
  local function g283(a, b) return a * 5 - b end
  acc = g283(acc, 1) % 1000
  acc = g283(acc, 2) % 1000
  acc = g283(acc, 3) % 1000
  acc = g283(acc, 4) % 1000
  acc = g283(acc, 5) % 1000
  acc = g283(acc, 6) % 1000
  acc = g283(acc, 7) % 1000
  acc = g283(acc, 8) % 1000
  acc = g283(acc, 9) % 1000
  acc = g283(acc, 10) % 1000
end
do
  local function g284(a, b) return (a + b) / 6 end
  acc = g284(acc, 1) % 1000
  acc = g284(acc, 2) % 1000
  acc = g284(acc, 3) % 1000
  acc = g284(acc, 4) % 1000
  acc = g284(acc, 5) % 1000
  acc = g284(acc, 6) % 1000
  acc = g284(acc, 7) % 1000
  acc = g284(acc, 8) % 1000
  acc = g284(acc, 9) % 1000
  acc = g284(acc, 10) % 1000
end
do
  local function g285(a, b) return a + b * 7 end
  acc = g285(acc, 1) % 1000
  acc = g285(acc, 2) % 1000
  acc = g285(acc, 3) % 1000
  acc = g285(acc, 4) % 1000
  acc = g285(acc, 5) % 1000
  acc = g285(acc, 6) % 1000
  acc = g285(acc, 7) % 1000
  acc = g285(acc, 8) % 1000
  acc = g285(acc, 9) % 1000
  acc = g285(acc, 10) % 1000
end
do
  local function g286(a, b) return (a - 8) * b end
  acc = g286(acc, 1) % 1000
  acc = g286(acc, 2) % 1000
  acc = g286(acc, 3) % 1000
  acc = g286(acc, 4) % 1000
  acc = g286(acc, 5) % 1000
  acc = g286(acc, 6) % 1000
  acc = g286(acc, 7) % 1000
  acc = g286(acc, 8) % 1000
  acc = g286(acc, 9) % 1000
  acc = g286(acc, 10) % 1000
end
do
  local function g287(a, b) return a // 2 + b % 2 end
  acc = g287(acc, 1) % 1000
  acc = g287(acc, 2) % 1000
  acc = g287(acc, 3) % 1000
  acc = g287(acc, 4) % 1000
  acc = g287(acc, 5) % 1000
  acc = g287(acc, 6) % 1000
  acc = g287(acc, 7) % 1000
  acc = g287(acc, 8) % 1000
  acc = g287(acc, 9) % 1000
  acc = g287(acc, 10) % 1000
end
do
  local function g288(a, b) return a * 3 - b end
  acc = g288(acc, 1) % 1000
  acc = g288(acc, 2) % 1000
  acc = g288(acc, 3) % 1000
  acc = g288(acc, 4) % 1000
  acc = g288(acc, 5) % 1000
  acc = g288(acc, 6) % 1000
  acc = g288(acc, 7) % 1000
  acc = g288(acc, 8) % 1000
  acc = g288(acc, 9) % 1000
  acc = g288(acc, 10) % 1000
end
do
  local function g289(a, b) return (a + b) / 4 end
  acc = g289(acc, 1) % 1000
  acc = g289(acc, 2) % 1000
  acc = g289(acc, 3) % 1000
  acc = g289(acc, 4) % 1000
  acc = g289(acc, 5) % 1000
  acc = g289(acc, 6) % 1000
  acc = g289(acc, 7) % 1000
  acc = g289(acc, 8) % 1000
  acc = g289(acc, 9) % 1000
  acc = g289(acc, 10) % 1000
end
do
  local function g290(a, b) return a + b * 5 end
  acc = g290(acc, 1) % 1000
  acc = g290(acc, 2) % 1000
  acc = g290(acc, 3) % 1000
  acc = g290(acc, 4) % 1000
  acc = g290(acc, 5) % 1000
  acc = g290(acc, 6) % 1000
  acc = g290(acc, 7) % 1000
  acc = g290(acc, 8) % 1000
  acc = g290(acc, 9) % 1000
  acc = g290(acc, 10) % 1000
end
do
  local function g291(a, b) return (a - 6) * b end
  acc = g291(acc, 1) % 1000
  acc = g291(acc, 2) % 1000
  acc = g291(acc, 3) % 1000
  acc = g291(acc, 4) % 1000
  acc = g291(acc, 5) % 1000
  acc = g291(acc, 6) % 1000
  acc = g291(acc, 7) % 1000
  acc = g291(acc, 8) % 1000
  acc = g291(acc, 9) % 1000
  acc = g291(acc, 10) % 1000
end
do
  local function g292(a, b) return a // 7 + b % 7 end
  acc = g292(acc, 1) % 1000
  acc = g292(acc, 2) % 1000
  acc = g292(acc, 3) % 1000
  acc = g292(acc, 4) % 1000
  acc = g292(acc, 5) % 1000
  acc = g292(acc, 6) % 1000
  acc = g292(acc, 7) % 1000
  acc = g292(acc, 8) % 1000
  acc = g292(acc, 9) % 1000
  acc = g292(acc, 10) % 1000
end
do
  local function g293(a, b) return a * 8 - b end
  acc = g293(acc, 1) % 1000
  acc = g293(acc, 2) % 1000
  acc = g293(acc, 3) % 1000
  acc = g293(acc, 4) % 1000
  acc = g293(acc, 5) % 1000
  acc = g293(acc, 6) % 1000
  acc = g293(acc, 7) % 1000
  acc = g293(acc, 8) % 1000
  acc = g293(acc, 9) % 1000
  acc = g293(acc, 10) % 1000
end
do
  local function g294(a, b) return (a + b) / 2 end
  acc = g294(acc, 1) % 1000
  acc = g294(acc, 2) % 1000
  acc = g294(acc, 3) % 1000
  acc = g294(acc, 4) % 1000
  acc = g294(acc, 5) % 1000
  acc = g294(acc, 6) % 1000
  acc = g294(acc, 7) % 1000
  acc = g294(acc, 8) % 1000
  acc = g294(acc, 9) % 1000
  acc = g294(acc, 10) % 1000
end
do
  local function g295(a, b) return a + b * 3 end
  acc = g295(acc, 1) % 1000
  acc = g295(acc, 2) % 1000
  acc = g295(acc, 3) % 1000
  acc = g295(acc, 4) % 1000
  acc = g295(acc, 5) % 1000
  acc = g295(acc, 6) % 1000
  acc = g295(acc, 7) % 1000
  acc = g295(acc, 8) % 1000
  acc = g295(acc, 9) % 1000
  acc = g295(acc, 10) % 1000
end
do
  local function g296(a, b) return (a - 4) * b end
  acc = g296(acc, 1) % 1000
  acc = g296(acc, 2) % 1000
  acc = g296(acc, 3) % 1000
  acc = g296(acc, 4) % 1000
  acc = g296(acc, 5) % 1000
  acc = g296(acc, 6) % 1000
  acc = g296(acc, 7) % 1000
  acc = g296(acc, 8) % 1000
  acc = g296(acc, 9) % 1000
  acc = g296(acc, 10) % 1000
end
do
  local function g297(a, b) return a // 5 + b % 5 end
  acc = g297(acc, 1) % 1000
  acc = g297(acc, 2) % 1000
  acc = g297(acc, 3) % 1000
  acc = g297(acc, 4) % 1000
  acc = g297(acc, 5) % 1000
  acc = g297(acc, 6) % 1000
  acc = g297(acc, 7) % 1000
  acc = g297(acc, 8) % 1000
  acc = g297(acc, 9) % 1000
  acc = g297(acc, 10) % 1000
end
do
  local function g298(a, b) return a * 6 - b end
  acc = g298(acc, 1) % 1000
  acc = g298(acc, 2) % 1000
  acc = g298(acc, 3) % 1000
  acc = g298(acc, 4) % 1000
  acc = g298(acc, 5) % 1000
  acc = g298(acc, 6) % 1000
  acc = g298(acc, 7) % 1000
  acc = g298(acc, 8) % 1000
  acc = g298(acc, 9) % 1000
  acc = g298(acc, 10) % 1000
end
do
  local function g299(a, b) return (a + b) / 7 end
  acc = g299(acc, 1) % 1000
  acc = g299(acc, 2) % 1000
  acc = g299(acc, 3) % 1000
  acc = g299(acc, 4) % 1000
  acc = g299(acc, 5) % 1000
  acc = g299(acc, 6) % 1000
  acc = g299(acc, 7) % 1000
  acc = g299(acc, 8) % 1000
  acc = g299(acc, 9) % 1000
  acc = g299(acc, 10) % 1000
end
do
  local function g300(a, b) return a + b * 8 end
  acc = g300(acc, 1) % 1000
  acc = g300(acc, 2) % 1000
  acc = g300(acc, 3) % 1000
  acc = g300(acc, 4) % 1000
  acc = g300(acc, 5) % 1000
  acc = g300(acc, 6) % 1000
  acc = g300(acc, 7) % 1000
  acc = g300(acc, 8) % 1000
  acc = g300(acc, 9) % 1000
  acc = g300(acc, 10) % 1000
end
do
  local function g301(a, b) return (a - 2) * b end
  acc = g301(acc, 1) % 1000
  acc = g301(acc, 2) % 1000
  acc = g301(acc, 3) % 1000
  acc = g301(acc, 4) % 1000
  acc = g301(acc, 5) % 1000
  acc = g301(acc, 6) % 1000
  acc = g301(acc, 7) % 1000
  acc = g301(acc, 8) % 1000
  acc = g301(acc, 9) % 1000
  acc = g301(acc, 10) % 1000
end
do
  local function g302(a, b) return a // 3 + b % 3 end
  acc = g302(acc, 1) % 1000
  acc = g302(acc, 2) % 1000
  acc = g302(acc, 3) % 1000
  acc = g302(acc, 4) % 1000
  acc = g302(acc, 5) % 1000
  acc = g302(acc, 6) % 1000
  acc = g302(acc, 7) % 1000
  acc = g302(acc, 8) % 1000
  acc = g302(acc, 9) % 1000
  acc = g302(acc, 10) % 1000
end
do
  local function g303(a, b) return a * 4 - b end
  acc = g303(acc, 1) % 1000
  acc = g303(acc, 2) % 1000
  acc = g303(acc, 3) % 1000
  acc = g303(acc, 4) % 1000
  acc = g303(acc, 5) % 1000
  acc = g303(acc, 6) % 1000
  acc = g303(acc, 7) % 1000
  acc = g303(acc, 8) % 1000
  acc = g303(acc, 9) % 1000
  acc = g303(acc, 10) % 1000
end
do
  local function g304(a, b) return (a + b) / 5 end
  acc = g304(acc, 1) % 1000
  acc = g304(acc, 2) % 1000
  acc = g304(acc, 3) % 1000
  acc = g304(acc, 4) % 1000
  acc = g304(acc, 5) % 1000
  acc = g304(acc, 6) % 1000
  acc = g304(acc, 7) % 1000
  acc = g304(acc, 8) % 1000
  acc = g304(acc, 9) % 1000
  acc = g304(acc, 10) % 1000
end
do
  local function g305(a, b) return a + b * 6 end
  acc = g305(acc, 1) % 1000
  acc = g305(acc, 2) % 1000
  acc = g305(acc, 3) % 1000
  acc = g305(acc, 4) % 1000
  acc = g305(acc, 5) % 1000
  acc = g305(acc, 6) % 1000
  acc = g305(acc, 7) % 1000
  acc = g305(acc, 8) % 1000
  acc = g305(acc, 9) % 1000
  acc = g305(acc, 10) % 1000
end
do
  local function g306(a, b) return (a - 7) * b end
  acc = g306(acc, 1) % 1000
  acc = g306(acc, 2) % 1000
  acc = g306(acc, 3) % 1000
  acc = g306(acc, 4) % 1000
  acc = g306(acc, 5) % 1000
  acc = g306(acc, 6) % 1000
  acc = g306(acc, 7) % 1000
  acc = g306(acc, 8) % 1000
  acc = g306(acc, 9) % 1000
  acc = g306(acc, 10) % 1000
end
do
  local function g307(a, b) return a // 8 + b % 8 end
  acc = g307(acc, 1) % 1000
  acc = g307(acc, 2) % 1000
  acc = g307(acc, 3) % 1000
  acc = g307(acc, 4) % 1000
  acc = g307(acc, 5) % 1000
  acc = g307(acc, 6) % 1000
  acc = g307(acc, 7) % 1000
  acc = g307(acc, 8) % 1000
  acc = g307(acc, 9) % 1000
  acc = g307(acc, 10) % 1000
end
do
  local function g308(a, b) return a * 2 - b end
  acc = g308(acc, 1) % 1000
  acc = g308(acc, 2) % 1000
  acc = g308(acc, 3) % 1000
  acc = g308(acc, 4) % 1000
  acc = g308(acc, 5) % 1000
  acc = g308(acc, 6) % 1000
  acc = g308(acc, 7) % 1000
  acc = g308(acc, 8) % 1000
  acc = g308(acc, 9) % 1000
  acc = g308(acc, 10) % 1000
end
do
  local function g309(a, b) return (a + b) / 3 end
  acc = g309(acc, 1) % 1000
  acc = g309(acc, 2) % 1000
  acc = g309(acc, 3) % 1000
  acc = g309(acc, 4) % 1000
  acc = g309(acc, 5) % 1000
  acc = g309(acc, 6) % 1000
  acc = g309(acc, 7) % 1000
  acc = g309(acc, 8) % 1000
  acc = g309(acc, 9) % 1000
  acc = g309(acc, 10) % 1000
end
do
  local function g310(a, b) return a + b * 4 end
  acc = g310(acc, 1) % 1000
  acc = g310(acc, 2) % 1000
  acc = g310(acc, 3) % 1000
  acc = g310(acc, 4) % 1000
  acc = g310(acc, 5) % 1000
  acc = g310(acc, 6) % 1000
  acc = g310(acc, 7) % 1000
  acc = g310(acc, 8) % 1000
  acc = g310(acc, 9) % 1000
  acc = g310(acc, 10) % 1000
end
do
  local function g311(a, b) return (a - 5) * b end
  acc = g311(acc, 1) % 1000
  acc = g311(acc, 2) % 1000
  acc = g311(acc, 3) % 1000
  acc = g311(acc, 4) % 1000
  acc = g311(acc, 5) % 1000
  acc = g311(acc, 6) % 1000
  acc = g311(acc, 7) % 1000
  acc = g311(acc, 8) % 1000
  acc = g311(acc, 9) % 1000
  acc = g311(acc, 10) % 1000
end
do
  local function g312(a, b) return a // 6 + b % 6 end
  acc = g312(acc, 1) % 1000
  acc = g312(acc, 2) % 1000
  acc = g312(acc, 3) % 1000
  acc = g312(acc, 4) % 1000
  acc = g312(acc, 5) % 1000
  acc = g312(acc, 6) % 1000
  acc = g312(acc, 7) % 1000
  acc = g312(acc, 8) % 1000
  acc = g312(acc, 9) % 1000
  acc = g312(acc, 10) % 1000
end
do
  local function g313(a, b) return a * 7 - b end
  acc = g313(acc, 1) % 1000
  acc = g313(acc, 2) % 1000
  acc = g313(acc, 3) % 1000
  acc = g313(acc, 4) % 1000
  acc = g313(acc, 5) % 1000
  acc = g313(acc, 6) % 1000
  acc = g313(acc, 7) % 1000
  acc = g313(acc, 8) % 1000
  acc = g313(acc, 9) % 1000
  acc = g313(acc, 10) % 1000
end
do
  local function g314(a, b) return (a + b) / 8 end
  acc = g314(acc, 1) % 1000
  acc = g314(acc, 2) % 1000
  acc = g314(acc, 3) % 1000
  acc = g314(acc, 4) % 1000
  acc = g314(acc, 5) % 1000
  acc = g314(acc, 6) % 1000
  acc = g314(acc, 7) % 1000
  acc = g314(acc, 8) % 1000
  acc = g314(acc, 9) % 1000
  acc = g314(acc, 10) % 1000
end
do
  local function g315(a, b) return a + b * 2 end
  acc = g315(acc, 1) % 1000
  acc = g315(acc, 2) % 1000
  acc = g315(acc, 3) % 1000
  acc = g315(acc, 4) % 1000
  acc = g315(acc, 5) % 1000
  acc = g315(acc, 6) % 1000
  acc = g315(acc, 7) % 1000
  acc = g315(acc, 8) % 1000
  acc = g315(acc, 9) % 1000
  acc = g315(acc, 10) % 1000
end
do
  local function g316(a, b) return (a - 3) * b end
  acc = g316(acc, 1) % 1000
  acc = g316(acc, 2) % 1000
  acc = g316(acc, 3) % 1000
  acc = g316(acc, 4) % 1000
  acc = g316(acc, 5) % 1000
  acc = g316(acc, 6) % 1000
  acc = g316(acc, 7) % 1000
  acc = g316(acc, 8) % 1000
  acc = g316(acc, 9) % 1000
  acc = g316(acc, 10) % 1000
end
do
  local function g317(a, b) return a // 4 + b % 4 end
  acc = g317(acc, 1) % 1000
  acc = g317(acc, 2) % 1000
  acc = g317(acc, 3) % 1000
  acc = g317(acc, 4) % 1000
  acc = g317(acc, 5) % 1000
  acc = g317(acc, 6) % 1000
  acc = g317(acc, 7) % 1000
  acc = g317(acc, 8) % 1000
  acc = g317(acc, 9) % 1000
  acc = g317(acc, 10) % 1000
end
do
  local function g318(a, b) return a * 5 - b end
  acc = g318(acc, 1) % 1000
  acc = g318(acc, 2) % 1000
  acc = g318(acc, 3) % 1000
  acc = g318(acc, 4) % 1000
  acc = g318(acc, 5) % 1000
  acc = g318(acc, 6) % 1000
  acc = g318(acc, 7) % 1000
  acc = g318(acc, 8) % 1000
  acc = g318(acc, 9) % 1000
  acc = g318(acc, 10) % 1000
end
do
  local function g319(a, b) return (a + b) / 6 end
  acc = g319(acc, 1) % 1000
  acc = g319(acc, 2) % 1000
  acc = g319(acc, 3) % 1000
  acc = g319(acc, 4) % 1000
  acc = g319(acc, 5) % 1000
  acc = g319(acc, 6) % 1000
  acc = g319(acc, 7) % 1000
  acc = g319(acc, 8) % 1000
  acc = g319(acc, 9) % 1000
  acc = g319(acc, 10) % 1000
end
do
  local function g320(a, b) return a + b * 7 end
  acc = g320(acc, 1) % 1000
  acc = g320(acc, 2) % 1000
  acc = g320(acc, 3) % 1000
  acc = g320(acc, 4) % 1000
  acc = g320(acc, 5) % 1000
  acc = g320(acc, 6) % 1000
  acc = g320(acc, 7) % 1000
  acc = g320(acc, 8) % 1000
  acc = g320(acc, 9) % 1000
  acc = g320(acc, 10) % 1000
end
do
  local function g321(a, b) return (a - 8) * b end
  acc = g321(acc, 1) % 1000
  acc = g321(acc, 2) % 1000
  acc = g321(acc, 3) % 1000
  acc = g321(acc, 4) % 1000
  acc = g321(acc, 5) % 1000
  acc = g321(acc, 6) % 1000
  acc = g321(acc, 7) % 1000
  acc = g321(acc, 8) % 1000
  acc = g321(acc, 9) % 1000
  acc = g321(acc, 10) % 1000
end
do
  local function g322(a, b) return a // 2 + b % 2 end
  acc = g322(acc, 1) % 1000
  acc = g322(acc, 2) % 1000
  acc = g322(acc, 3) % 1000
  acc = g322(acc, 4) % 1000
  acc = g322(acc, 5) % 1000
  acc = g322(acc, 6) % 1000
  acc = g322(acc, 7) % 1000
  acc = g322(acc, 8) % 1000
  acc = g322(acc, 9) % 1000
  acc = g322(acc, 10) % 1000
end
do
  local function g323(a, b) return a * 3 - b end
  acc = g323(acc, 1) % 1000
  acc = g323(acc, 2) % 1000
  acc = g323(acc, 3) % 1000
  acc = g323(acc, 4) % 1000
  acc = g323(acc, 5) % 1000
  acc = g323(acc, 6) % 1000
  acc = g323(acc, 7) % 1000
  acc = g323(acc, 8) % 1000
  acc = g323(acc, 9) % 1000
  acc = g323(acc, 10) % 1000
end
do
  local function g324(a, b) return (a + b) / 4 end
  acc = g324(acc, 1) % 1000
  acc = g324(acc, 2) % 1000
  acc = g324(acc, 3) % 1000
  acc = g324(acc, 4) % 1000
  acc = g324(acc, 5) % 1000
  acc = g324(acc, 6) % 1000
  acc = g324(acc, 7) % 1000
  acc = g324(acc, 8) % 1000
  acc = g324(acc, 9) % 1000
  acc = g324(acc, 10) % 1000
end
do
  local function g325(a, b) return a + b * 5 end
  acc = g325(acc, 1) % 1000
  acc = g325(acc, 2) % 1000
  acc = g325(acc, 3) % 1000
  acc = g325(acc, 4) % 1000
  acc = g325(acc, 5) % 1000
  acc = g325(acc, 6) % 1000
  acc = g325(acc, 7) % 1000
  acc = g325(acc, 8) % 1000
  acc = g325(acc, 9) % 1000
  acc = g325(acc, 10) % 1000
end
do
  local function g326(a, b) return (a - 6) * b end
  acc = g326(acc, 1) % 1000
  acc = g326(acc, 2) % 1000
  acc = g326(acc, 3) % 1000
  acc = g326(acc, 4) % 1000
  acc = g326(acc, 5) % 1000
  acc = g326(acc, 6) % 1000
  acc = g326(acc, 7) % 1000
  acc = g326(acc, 8) % 1000
  acc = g326(acc, 9) % 1000
  acc = g326(acc, 10) % 1000
end
do
  local function g327(a, b) return a // 7 + b % 7 end
  acc = g327(acc, 1) % 1000
  acc = g327(acc, 2) % 1000
  acc = g327(acc, 3) % 1000
  acc = g327(acc, 4) % 1000
  acc = g327(acc, 5) % 1000
  acc = g327(acc, 6) % 1000
  acc = g327(acc, 7) % 1000
  acc = g327(acc, 8) % 1000
  acc = g327(acc, 9) % 1000
  acc = g327(acc, 10) % 1000
end
do
  local function g328(a, b) return a * 8 - b end
  acc = g328(acc, 1) % 1000
  acc = g328(acc, 2) % 1000
  acc = g328(acc, 3) % 1000
  acc = g328(acc, 4) % 1000
  acc = g328(acc, 5) % 1000
  acc = g328(acc, 6) % 1000
  acc = g328(acc, 7) % 1000
  acc = g328(acc, 8) % 1000
  acc = g328(acc, 9) % 1000
  acc = g328(acc, 10) % 1000
end
do
  local function g329(a, b) return (a + b) / 2 end
  acc = g329(acc, 1) % 1000
  acc = g329(acc, 2) % 1000
  acc = g329(acc, 3) % 1000
  acc = g329(acc, 4) % 1000
  acc = g329(acc, 5) % 1000
  acc = g329(acc, 6) % 1000
  acc = g329(acc, 7) % 1000
  acc = g329(acc, 8) % 1000
  acc = g329(acc, 9) % 1000
  acc = g329(acc, 10) % 1000
end
do
  local function g330(a, b) return a + b * 3 end
  acc = g330(acc, 1) % 1000
  acc = g330(acc, 2) % 1000
  acc = g330(acc, 3) % 1000
  acc = g330(acc, 4) % 1000
  acc = g330(acc, 5) % 1000
  acc = g330(acc, 6) % 1000
  acc = g330(acc, 7) % 1000
  acc = g330(acc, 8) % 1000
  acc = g330(acc, 9) % 1000
  acc = g330(acc, 10) % 1000
end
do
  local function g331(a, b) return (a - 4) * b end
  acc = g331(acc, 1) % 1000
  acc = g331(acc, 2) % 1000
  acc = g331(acc, 3) % 1000
  acc = g331(acc, 4) % 1000
  acc = g331(acc, 5) % 1000
  acc = g331(acc, 6) % 1000
  acc = g331(acc, 7) % 1000
  acc = g331(acc, 8) % 1000
  acc = g331(acc, 9) % 1000
  acc = g331(acc, 10) % 1000
end
do
  local function g332(a, b) return a // 5 + b % 5 end
  acc = g332(acc, 1) % 1000
  acc = g332(acc, 2) % 1000
  acc = g332(acc, 3) % 1000
  acc = g332(acc, 4) % 1000
  acc = g332(acc, 5) % 1000
  acc = g332(acc, 6) % 1000
  acc = g332(acc, 7) % 1000
  acc = g332(acc, 8) % 1000
  acc = g332(acc, 9) % 1000
  acc = g332(acc, 10) % 1000
end
do
  local function g333(a, b) return a * 6 - b end
  acc = g333(acc, 1) % 1000
  acc = g333(acc, 2) % 1000
  acc = g333(acc, 3) % 1000
  acc = g333(acc, 4) % 1000
  acc = g333(acc, 5) % 1000
  acc = g333(acc, 6) % 1000
  acc = g333(acc, 7) % 1000
  acc = g333(acc, 8) % 1000
  acc = g333(acc, 9) % 1000
  acc = g333(acc, 10) % 1000
end
do
  local function g334(a, b) return (a + b) / 7 end
  acc = g334(acc, 1) % 1000
  acc = g334(acc, 2) % 1000
  acc = g334(acc, 3) % 1000
  acc = g334(acc, 4) % 1000
  acc = g334(acc, 5) % 1000
  acc = g334(acc, 6) % 1000
  acc = g334(acc, 7) % 1000
  acc = g334(acc, 8) % 1000
  acc = g334(acc, 9) % 1000
  acc = g334(acc, 10) % 1000
end
do
  local function g335(a, b) return a + b * 8 end
  acc = g335(acc, 1) % 1000
  acc = g335(acc, 2) % 1000
  acc = g335(acc, 3) % 1000
  acc = g335(acc, 4) % 1000
  acc = g335(acc, 5) % 1000
  acc = g335(acc, 6) % 1000
  acc = g335(acc, 7) % 1000
  acc = g335(acc, 8) % 1000
  acc = g335(acc, 9) % 1000
  acc = g335(acc, 10) % 1000
end
do
  local function g336(a, b) return (a - 2) * b end
  acc = g336(acc, 1) % 1000
  acc = g336(acc, 2) % 1000
  acc = g336(acc, 3) % 1000
  acc = g336(acc, 4) % 1000
  acc = g336(acc, 5) % 1000
  acc = g336(acc, 6) % 1000
  acc = g336(acc, 7) % 1000
  acc = g336(acc, 8) % 1000
  acc = g336(acc, 9) % 1000
  acc = g336(acc, 10) % 1000
end
do
  local function g337(a, b) return a // 3 + b % 3 end
  acc = g337(acc, 1) % 1000
  acc = g337(acc, 2) % 1000
  acc = g337(acc, 3) % 1000
  acc = g337(acc, 4) % 1000
  acc = g337(acc, 5) % 1000
  acc = g337(acc, 6) % 1000
  acc = g337(acc, 7) % 1000
  acc = g337(acc, 8) % 1000
  acc = g337(acc, 9) % 1000
  acc = g337(acc, 10) % 1000
end
do
  local function g338(a, b) return a * 4 - b end
  acc = g338(acc, 1) % 1000
  acc = g338(acc, 2) % 1000
  acc = g338(acc, 3) % 1000
  acc = g338(acc, 4) % 1000
  acc = g338(acc, 5) % 1000
  acc = g338(acc, 6) % 1000
  acc = g338(acc, 7) % 1000
  acc = g338(acc, 8) % 1000
  acc = g338(acc, 9) % 1000
  acc = g338(acc, 10) % 1000
end
do
  local function g339(a, b) return (a + b) / 5 end
  acc = g339(acc, 1) % 1000
  acc = g339(acc, 2) % 1000
  acc = g339(acc, 3) % 1000
  acc = g339(acc, 4) % 1000
  acc = g339(acc, 5) % 1000
  acc = g339(acc, 6) % 1000
  acc = g339(acc, 7) % 1000
  acc = g339(acc, 8) % 1000
  acc = g339(acc, 9) % 1000
  acc = g339(acc, 10) % 1000
end
do
  local function g340(a, b) return a + b * 6 end
  acc = g340(acc, 1) % 1000
  acc = g340(acc, 2) % 1000
  acc = g340(acc, 3) % 1000
  acc = g340(acc, 4) % 1000
  acc = g340(acc, 5) % 1000
  acc = g340(acc, 6) % 1000
  acc = g340(acc, 7) % 1000
  acc = g340(acc, 8) % 1000
  acc = g340(acc, 9) % 1000
  acc = g340(acc, 10) % 1000
end
do
  local function g341(a, b) return (a - 7) * b end
  acc = g341(acc, 1) % 1000
  acc = g341(acc, 2) % 1000
  acc = g341(acc, 3) % 1000
  acc = g341(acc, 4) % 1000
  acc = g341(acc, 5) % 1000
  acc = g341(acc, 6) % 1000
  acc = g341(acc, 7) % 1000
  acc = g341(acc, 8) % 1000
  acc = g341(acc, 9) % 1000
  acc = g341(acc, 10) % 1000
end
do
  local function g342(a, b) return a // 8 + b % 8 end
  acc = g342(acc, 1) % 1000
  acc = g342(acc, 2) % 1000
  acc = g342(acc, 3) % 1000
  acc = g342(acc, 4) % 1000
  acc = g342(acc, 5) % 1000
  acc = g342(acc, 6) % 1000
  acc = g342(acc, 7) % 1000
  acc = g342(acc, 8) % 1000
  acc = g342(acc, 9) % 1000
  acc = g342(acc, 10) % 1000
end
do
  local function g343(a, b) return a * 2 - b end
  acc = g343(acc, 1) % 1000
  acc = g343(acc, 2) % 1000
  acc = g343(acc, 3) % 1000
  acc = g343(acc, 4) % 1000
  acc = g343(acc, 5) % 1000
  acc = g343(acc, 6) % 1000
  acc = g343(acc, 7) % 1000
  acc = g343(acc, 8) % 1000
  acc = g343(acc, 9) % 1000
  acc = g343(acc, 10) % 1000
end
do
  local function g344(a, b) return (a + b) / 3 end
  acc = g344(acc, 1) % 1000
  acc = g344(acc, 2) % 1000
  acc = g344(acc, 3) % 1000
  acc = g344(acc, 4) % 1000
  acc = g344(acc, 5) % 1000
  acc = g344(acc, 6) % 1000
  acc = g344(acc, 7) % 1000
  acc = g344(acc, 8) % 1000
  acc = g344(acc, 9) % 1000
  acc = g344(acc, 10) % 1000
end
do
  local function g345(a, b) return a + b * 4 end
  acc = g345(acc, 1) % 1000
  acc = g345(acc, 2) % 1000
  acc = g345(acc, 3) % 1000
  acc = g345(acc, 4) % 1000
  acc = g345(acc, 5) % 1000
  acc = g345(acc, 6) % 1000
  acc = g345(acc, 7) % 1000
  acc = g345(acc, 8) % 1000
  acc = g345(acc, 9) % 1000
  acc = g345(acc, 10) % 1000
end
do
  local function g346(a, b) return (a - 5) * b end
  acc = g346(acc, 1) % 1000
  acc = g346(acc, 2) % 1000
  acc = g346(acc, 3) % 1000
  acc = g346(acc, 4) % 1000
  acc = g346(acc, 5) % 1000
  acc = g346(acc, 6) % 1000
  acc = g346(acc, 7) % 1000
  acc = g346(acc, 8) % 1000
  acc = g346(acc, 9) % 1000
  acc = g346(acc, 10) % 1000
end
do
  local function g347(a, b) return a // 6 + b % 6 end
  acc = g347(acc, 1) % 1000
  acc = g347(acc, 2) % 1000
  acc = g347(acc, 3) % 1000
  acc = g347(acc, 4) % 1000
  acc = g347(acc, 5) % 1000
  acc = g347(acc, 6) % 1000
  acc = g347(acc, 7) % 1000
  acc = g347(acc, 8) % 1000
  acc = g347(acc, 9) % 1000
  acc = g347(acc, 10) % 1000
end
do
  local function g348(a, b) return a * 7 - b end
  acc = g348(acc, 1) % 1000
  acc = g348(acc, 2) % 1000
  acc = g348(acc, 3) % 1000
  acc = g348(acc, 4) % 1000
  acc = g348(acc, 5) % 1000
  acc = g348(acc, 6) % 1000
  acc = g348(acc, 7) % 1000
  acc = g348(acc, 8) % 1000
  acc = g348(acc, 9) % 1000
  acc = g348(acc, 10) % 1000
end
do
  local function g349(a, b) return (a + b) / 8 end
  acc = g349(acc, 1) % 1000
  acc = g349(acc, 2) % 1000
  acc = g349(acc, 3) % 1000
  acc = g349(acc, 4) % 1000
  acc = g349(acc, 5) % 1000
  acc = g349(acc, 6) % 1000
  acc = g349(acc, 7) % 1000
  acc = g349(acc, 8) % 1000
  acc = g349(acc, 9) % 1000
  acc = g349(acc, 10) % 1000
end
do
  local function g350(a, b) return a + b * 2 end
  acc = g350(acc, 1) % 1000
  acc = g350(acc, 2) % 1000
  acc = g350(acc, 3) % 1000
  acc = g350(acc, 4) % 1000
  acc = g350(acc, 5) % 1000
  acc = g350(acc, 6) % 1000
  acc = g350(acc, 7) % 1000
  acc = g350(acc, 8) % 1000
  acc = g350(acc, 9) % 1000
  acc = g350(acc, 10) % 1000
end
do
  local function g351(a, b) return (a - 3) * b end
  acc = g351(acc, 1) % 1000
  acc = g351(acc, 2) % 1000
  acc = g351(acc, 3) % 1000
  acc = g351(acc, 4) % 1000
  acc = g351(acc, 5) % 1000
  acc = g351(acc, 6) % 1000
  acc = g351(acc, 7) % 1000
  acc = g351(acc, 8) % 1000
  acc = g351(acc, 9) % 1000
  acc = g351(acc, 10) % 1000
end
do
  local function g352(a, b) return a // 4 + b % 4 end
  acc = g352(acc, 1) % 1000
  acc = g352(acc, 2) % 1000
  acc = g352(acc, 3) % 1000
  acc = g352(acc, 4) % 1000
  acc = g352(acc, 5) % 1000
  acc = g352(acc, 6) % 1000
  acc = g352(acc, 7) % 1000
  acc = g352(acc, 8) % 1000
  acc = g352(acc, 9) % 1000
  acc = g352(acc, 10) % 1000
end
do
  local function g353(a, b) return a * 5 - b end
  acc = g353(acc, 1) % 1000
  acc = g353(acc, 2) % 1000
  acc = g353(acc, 3) % 1000
  acc = g353(acc, 4) % 1000
  acc = g353(acc, 5) % 1000
  acc = g353(acc, 6) % 1000
  acc = g353(acc, 7) % 1000
  acc = g353(acc, 8) % 1000
  acc = g353(acc, 9) % 1000
  acc = g353(acc, 10) % 1000
end
do
  local function g354(a, b) return (a + b) / 6 end
  acc = g354(acc, 1) % 1000
  acc = g354(acc, 2) % 1000
  acc = g354(acc, 3) % 1000
  acc = g354(acc, 4) % 1000
  acc = g354(acc, 5) % 1000
  acc = g354(acc, 6) % 1000
  acc = g354(acc, 7) % 1000
  acc = g354(acc, 8) % 1000
  acc = g354(acc, 9) % 1000
  acc = g354(acc, 10) % 1000
end
do
  local function g355(a, b) return a + b * 7 end
  acc = g355(acc, 1) % 1000
  acc = g355(acc, 2) % 1000
  acc = g355(acc, 3) % 1000
  acc = g355(acc, 4) % 1000
  acc = g355(acc, 5) % 1000
  acc = g355(acc, 6) % 1000
  acc = g355(acc, 7) % 1000
  acc = g355(acc, 8) % 1000
  acc = g355(acc, 9) % 1000
  acc = g355(acc, 10) % 1000
end
do
  local function g356(a, b) return (a - 8) * b end
  acc = g356(acc, 1) % 1000
  acc = g356(acc, 2) % 1000
  acc = g356(acc, 3) % 1000
  acc = g356(acc, 4) % 1000
  acc = g356(acc, 5) % 1000
  acc = g356(acc, 6) % 1000
  acc = g356(acc, 7) % 1000
  acc = g356(acc, 8) % 1000
  acc = g356(acc, 9) % 1000
  acc = g356(acc, 10) % 1000
end
do
  local function g357(a, b) return a // 2 + b % 2 end
  acc = g357(acc, 1) % 1000
  acc = g357(acc, 2) % 1000
  acc = g357(acc, 3) % 1000
  acc = g357(acc, 4) % 1000
  acc = g357(acc, 5) % 1000
  acc = g357(acc, 6) % 1000
  acc = g357(acc, 7) % 1000
  acc = g357(acc, 8) % 1000
  acc = g357(acc, 9) % 1000
  acc = g357(acc, 10) % 1000
end
do
  local function g358(a, b) return a * 3 - b end
  acc = g358(acc, 1) % 1000
  acc = g358(acc, 2) % 1000
  acc = g358(acc, 3) % 1000
  acc = g358(acc, 4) % 1000
  acc = g358(acc, 5) % 1000
  acc = g358(acc, 6) % 1000
  acc = g358(acc, 7) % 1000
  acc = g358(acc, 8) % 1000
  acc = g358(acc, 9) % 1000
  acc = g358(acc, 10) % 1000
end
do
  local function g359(a, b) return (a + b) / 4 end
  acc = g359(acc, 1) % 1000
  acc = g359(acc, 2) % 1000
  acc = g359(acc, 3) % 1000
  acc = g359(acc, 4) % 1000
  acc = g359(acc, 5) % 1000
  acc = g359(acc, 6) % 1000
  acc = g359(acc, 7) % 1000
  acc = g359(acc, 8) % 1000
  acc = g359(acc, 9) % 1000
  acc = g359(acc, 10) % 1000
end
do
  local function g360(a, b) return a + b * 5 end
  acc = g360(acc, 1) % 1000
  acc = g360(acc, 2) % 1000
  acc = g360(acc, 3) % 1000
  acc = g360(acc, 4) % 1000
  acc = g360(acc, 5) % 1000
  acc = g360(acc, 6) % 1000
  acc = g360(acc, 7) % 1000
  acc = g360(acc, 8) % 1000
  acc = g360(acc, 9) % 1000
  acc = g360(acc, 10) % 1000
end
do
  local function g361(a, b) return (a - 6) * b end
  acc = g361(acc, 1) % 1000
  acc = g361(acc, 2) % 1000
  acc = g361(acc, 3) % 1000
  acc = g361(acc, 4) % 1000
  acc = g361(acc, 5) % 1000
  acc = g361(acc, 6) % 1000
  acc = g361(acc, 7) % 1000
  acc = g361(acc, 8) % 1000
  acc = g361(acc, 9) % 1000
  acc = g361(acc, 10) % 1000
end
do
  local function g362(a, b) return a // 7 + b % 7 end
  acc = g362(acc, 1) % 1000
  acc = g362(acc, 2) % 1000
  acc = g362(acc, 3) % 1000
  acc = g362(acc, 4) % 1000
  acc = g362(acc, 5) % 1000
  acc = g362(acc, 6) % 1000
  acc = g362(acc, 7) % 1000
  acc = g362(acc, 8) % 1000
  acc = g362(acc, 9) % 1000
  acc = g362(acc, 10) % 1000
end
do
  local function g363(a, b) return a * 8 - b end
  acc = g363(acc, 1) % 1000
  acc = g363(acc, 2) % 1000
  acc = g363(acc, 3) % 1000
  acc = g363(acc, 4) % 1000
  acc = g363(acc, 5) % 1000
  acc = g363(acc, 6) % 1000
  acc = g363(acc, 7) % 1000
  acc = g363(acc, 8) % 1000
  acc = g363(acc, 9) % 1000
  acc = g363(acc, 10) % 1000
end
do
  local function g364(a, b) return (a + b) / 2 end
  acc = g364(acc, 1) % 1000
  acc = g364(acc, 2) % 1000
  acc = g364(acc, 3) % 1000
  acc = g364(acc, 4) % 1000
  acc = g364(acc, 5) % 1000
  acc = g364(acc, 6) % 1000
  acc = g364(acc, 7) % 1000
  acc = g364(acc, 8) % 1000
  acc = g364(acc, 9) % 1000
  acc = g364(acc, 10) % 1000
end
do
  local function g365(a, b) return a + b * 3 end
  acc = g365(acc, 1) % 1000
  acc = g365(acc, 2) % 1000
  acc = g365(acc, 3) % 1000
  acc = g365(acc, 4) % 1000
  acc = g365(acc, 5) % 1000
  acc = g365(acc, 6) % 1000
  acc = g365(acc, 7) % 1000
  acc = g365(acc, 8) % 1000
  acc = g365(acc, 9) % 1000
  acc = g365(acc, 10) % 1000
end
do
  local function g366(a, b) return (a - 4) * b end
  acc = g366(acc, 1) % 1000
  acc = g366(acc, 2) % 1000
  acc = g366(acc, 3) % 1000
  acc = g366(acc, 4) % 1000
  acc = g366(acc, 5) % 1000
  acc = g366(acc, 6) % 1000
  acc = g366(acc, 7) % 1000
  acc = g366(acc, 8) % 1000
  acc = g366(acc, 9) % 1000
  acc = g366(acc, 10) % 1000
end
do
  local function g367(a, b) return a // 5 + b % 5 end
  acc = g367(acc, 1) % 1000
  acc = g367(acc, 2) % 1000
  acc = g367(acc, 3) % 1000
  acc = g367(acc, 4) % 1000
  acc = g367(acc, 5) % 1000
  acc = g367(acc, 6) % 1000
  acc = g367(acc, 7) % 1000
  acc = g367(acc, 8) % 1000
  acc = g367(acc, 9) % 1000
  acc = g367(acc, 10) % 1000
end
do
  local function g368(a, b) return a * 6 - b end
  acc = g368(acc, 1) % 1000
  acc = g368(acc, 2) % 1000
  acc = g368(acc, 3) % 1000
  acc = g368(acc, 4) % 1000
  acc = g368(acc, 5) % 1000
  acc = g368(acc, 6) % 1000
  acc = g368(acc, 7) % 1000
  acc = g368(acc, 8) % 1000
  acc = g368(acc, 9) % 1000
  acc = g368(acc, 10) % 1000
end
do
  local function g369(a, b) return (a + b) / 7 end
  acc = g369(acc, 1) % 1000
  acc = g369(acc, 2) % 1000
  acc = g369(acc, 3) % 1000
  acc = g369(acc, 4) % 1000
  acc = g369(acc, 5) % 1000
  acc = g369(acc, 6) % 1000
  acc = g369(acc, 7) % 1000
  acc = g369(acc, 8) % 1000
  acc = g369(acc, 9) % 1000
  acc = g369(acc, 10) % 1000
end
do
  local function g370(a, b) return a + b * 8 end
  acc = g370(acc, 1) % 1000
  acc = g370(acc, 2) % 1000
  acc = g370(acc, 3) % 1000
  acc = g370(acc, 4) % 1000
  acc = g370(acc, 5) % 1000
  acc = g370(acc, 6) % 1000
  acc = g370(acc, 7) % 1000
  acc = g370(acc, 8) % 1000
  acc = g370(acc, 9) % 1000
  acc = g370(acc, 10) % 1000
end
do
  local function g371(a, b) return (a - 2) * b end
  acc = g371(acc, 1) % 1000
  acc = g371(acc, 2) % 1000
  acc = g371(acc, 3) % 1000
  acc = g371(acc, 4) % 1000
  acc = g371(acc, 5) % 1000
  acc = g371(acc, 6) % 1000
  acc = g371(acc, 7) % 1000
  acc = g371(acc, 8) % 1000
  acc = g371(acc, 9) % 1000
  acc = g371(acc, 10) % 1000
end
do
  local function g372(a, b) return a // 3 + b % 3 end
  acc = g372(acc, 1) % 1000
  acc = g372(acc, 2) % 1000
  acc = g372(acc, 3) % 1000
  acc = g372(acc, 4) % 1000
  acc = g372(acc, 5) % 1000
  acc = g372(acc, 6) % 1000
  acc = g372(acc, 7) % 1000
  acc = g372(acc, 8) % 1000
  acc = g372(acc, 9) % 1000
  acc = g372(acc, 10) % 1000
end
do
  local function g373(a, b) return a * 4 - b end
  acc = g373(acc, 1) % 1000
  acc = g373(acc, 2) % 1000
  acc = g373(acc, 3) % 1000
  acc = g373(acc, 4) % 1000
  acc = g373(acc, 5) % 1000
  acc = g373(acc, 6) % 1000
  acc = g373(acc, 7) % 1000
  acc = g373(acc, 8) % 1000
  acc = g373(acc, 9) % 1000
  acc = g373(acc, 10) % 1000
end
do
  local function g374(a, b) return (a + b) / 5 end
  acc = g374(acc, 1) % 1000
  acc = g374(acc, 2) % 1000
  acc = g374(acc, 3) % 1000
  acc = g374(acc, 4) % 1000
  acc = g374(acc, 5) % 1000
  acc = g374(acc, 6) % 1000
  acc = g374(acc, 7) % 1000
  acc = g374(acc, 8) % 1000
  acc = g374(acc, 9) % 1000
  acc = g374(acc, 10) % 1000
end
do
  local function g375(a, b) return a + b * 6 end
  acc = g375(acc, 1) % 1000
  acc = g375(acc, 2) % 1000
  acc = g375(acc, 3) % 1000
  acc = g375(acc, 4) % 1000
  acc = g375(acc, 5) % 1000
  acc = g375(acc, 6) % 1000
  acc = g375(acc, 7) % 1000
  acc = g375(acc, 8) % 1000
  acc = g375(acc, 9) % 1000
  acc = g375(acc, 10) % 1000
end
do
  local function g376(a, b) return (a - 7) * b end
  acc = g376(acc, 1) % 1000
  acc = g376(acc, 2) % 1000
  acc = g376(acc, 3) % 1000
  acc = g376(acc, 4) % 1000
  acc = g376(acc, 5) % 1000
  acc = g376(acc, 6) % 1000
  acc = g376(acc, 7) % 1000
  acc = g376(acc, 8) % 1000
  acc = g376(acc, 9) % 1000
  acc = g376(acc, 10) % 1000
end
do
  local function g377(a, b) return a // 8 + b % 8 end
  acc = g377(acc, 1) % 1000
  acc = g377(acc, 2) % 1000
  acc = g377(acc, 3) % 1000
  acc = g377(acc, 4) % 1000
  acc = g377(acc, 5) % 1000
  acc = g377(acc, 6) % 1000
  acc = g377(acc, 7) % 1000
  acc = g377(acc, 8) % 1000
  acc = g377(acc, 9) % 1000
  acc = g377(acc, 10) % 1000
end
do
  local function g378(a, b) return a * 2 - b end
  acc = g378(acc, 1) % 1000
  acc = g378(acc, 2) % 1000
  acc = g378(acc, 3) % 1000
  acc = g378(acc, 4) % 1000
  acc = g378(acc, 5) % 1000
  acc = g378(acc, 6) % 1000
  acc = g378(acc, 7) % 1000
  acc = g378(acc, 8) % 1000
  acc = g378(acc, 9) % 1000
  acc = g378(acc, 10) % 1000
end
do
  local function g379(a, b) return (a + b) / 3 end
  acc = g379(acc, 1) % 1000
  acc = g379(acc, 2) % 1000
  acc = g379(acc, 3) % 1000
  acc = g379(acc, 4) % 1000
  acc = g379(acc, 5) % 1000
  acc = g379(acc, 6) % 1000
  acc = g379(acc, 7) % 1000
  acc = g379(acc, 8) % 1000
  acc = g379(acc, 9) % 1000
  acc = g379(acc, 10) % 1000
end
do
  local function g380(a, b) return a + b * 4 end
  acc = g380(acc, 1) % 1000
  acc = g380(acc, 2) % 1000
  acc = g380(acc, 3) % 1000
  acc = g380(acc, 4) % 1000
  acc = g380(acc, 5) % 1000
  acc = g380(acc, 6) % 1000
  acc = g380(acc, 7) % 1000
  acc = g380(acc, 8) % 1000
  acc = g380(acc, 9) % 1000
  acc = g380(acc, 10) % 1000
end
do
  local function g381(a, b) return (a - 5) * b end
  acc = g381(acc, 1) % 1000
  acc = g381(acc, 2) % 1000
  acc = g381(acc, 3) % 1000
  acc = g381(acc, 4) % 1000
  acc = g381(acc, 5) % 1000
  acc = g381(acc, 6) % 1000
  acc = g381(acc, 7) % 1000
  acc = g381(acc, 8) % 1000
  acc = g381(acc, 9) % 1000
  acc = g381(acc, 10) % 1000
end
do
  local function g382(a, b) return a // 6 + b % 6 end
  acc = g382(acc, 1) % 1000
  acc = g382(acc, 2) % 1000
  acc = g382(acc, 3) % 1000
  acc = g382(acc, 4) % 1000
  acc = g382(acc, 5) % 1000
  acc = g382(acc, 6) % 1000
  acc = g382(acc, 7) % 1000
  acc = g382(acc, 8) % 1000
  acc = g382(acc, 9) % 1000
  acc = g382(acc, 10) % 1000
end
do
  local function g383(a, b) return a * 7 - b end
  acc = g383(acc, 1) % 1000
  acc = g383(acc, 2) % 1000
  acc = g383(acc, 3) % 1000
  acc = g383(acc, 4) % 1000
  acc = g383(acc, 5) % 1000
  acc = g383(acc, 6) % 1000
  acc = g383(acc, 7) % 1000
  acc = g383(acc, 8) % 1000
  acc = g383(acc, 9) % 1000
  acc = g383(acc, 10) % 1000
end
do
  local function g384(a, b) return (a + b) / 8 end
  acc = g384(acc, 1) % 1000
  acc = g384(acc, 2) % 1000
  acc = g384(acc, 3) % 1000
  acc = g384(acc, 4) % 1000
  acc = g384(acc, 5) % 1000
  acc = g384(acc, 6) % 1000
  acc = g384(acc, 7) % 1000
  acc = g384(acc, 8) % 1000
  acc = g384(acc, 9) % 1000
  acc = g384(acc, 10) % 1000
end
do
  local function g385(a, b) return a + b * 2 end
  acc = g385(acc, 1) % 1000
  acc = g385(acc, 2) % 1000
  acc = g385(acc, 3) % 1000
  acc = g385(acc, 4) % 1000
  acc = g385(acc, 5) % 1000
  acc = g385(acc, 6) % 1000
  acc = g385(acc, 7) % 1000
  acc = g385(acc, 8) % 1000
  acc = g385(acc, 9) % 1000
  acc = g385(acc, 10) % 1000
end
do
  local function g386(a, b) return (a - 3) * b end
  acc = g386(acc, 1) % 1000
  acc = g386(acc, 2) % 1000
  acc = g386(acc, 3) % 1000
  acc = g386(acc, 4) % 1000
  acc = g386(acc, 5) % 1000
  acc = g386(acc, 6) % 1000
  acc = g386(acc, 7) % 1000
  acc = g386(acc, 8) % 1000
  acc = g386(acc, 9) % 1000
  acc = g386(acc, 10) % 1000
end
do
  local function g387(a, b) return a // 4 + b % 4 end
  acc = g387(acc, 1) % 1000
  acc = g387(acc, 2) % 1000
  acc = g387(acc, 3) % 1000
  acc = g387(acc, 4) % 1000
  acc = g387(acc, 5) % 1000
  acc = g387(acc, 6) % 1000
  acc = g387(acc, 7) % 1000
  acc = g387(acc, 8) % 1000
  acc = g387(acc, 9) % 1000
  acc = g387(acc, 10) % 1000
end
do
  local function g388(a, b) return a * 5 - b end
  acc = g388(acc, 1) % 1000
  acc = g388(acc, 2) % 1000
  acc = g388(acc, 3) % 1000
  acc = g388(acc, 4) % 1000
  acc = g388(acc, 5) % 1000
  acc = g388(acc, 6) % 1000
  acc = g388(acc, 7) % 1000
  acc = g388(acc, 8) % 1000
  acc = g388(acc, 9) % 1000
  acc = g388(acc, 10) % 1000
end
do
  local function g389(a, b) return (a + b) / 6 end
  acc = g389(acc, 1) % 1000
  acc = g389(acc, 2) % 1000
  acc = g389(acc, 3) % 1000
  acc = g389(acc, 4) % 1000
  acc = g389(acc, 5) % 1000
  acc = g389(acc, 6) % 1000
  acc = g389(acc, 7) % 1000
  acc = g389(acc, 8) % 1000
  acc = g389(acc, 9) % 1000
  acc = g389(acc, 10) % 1000
end
do
  local function g390(a, b) return a + b * 7 end
  acc = g390(acc, 1) % 1000
  acc = g390(acc, 2) % 1000
  acc = g390(acc, 3) % 1000
  acc = g390(acc, 4) % 1000
  acc = g390(acc, 5) % 1000
  acc = g390(acc, 6) % 1000
  acc = g390(acc, 7) % 1000
  acc = g390(acc, 8) % 1000
  acc = g390(acc, 9) % 1000
  acc = g390(acc, 10) % 1000
end
do
  local function g391(a, b) return (a - 8) * b end
  acc = g391(acc, 1) % 1000
  acc = g391(acc, 2) % 1000
  acc = g391(acc, 3) % 1000
  acc = g391(acc, 4) % 1000
  acc = g391(acc, 5) % 1000
  acc = g391(acc, 6) % 1000
  acc = g391(acc, 7) % 1000
  acc = g391(acc, 8) % 1000
  acc = g391(acc, 9) % 1000
  acc = g391(acc, 10) % 1000
end
do
  local function g392(a, b) return a // 2 + b % 2 end
  acc = g392(acc, 1) % 1000
  acc = g392(acc, 2) % 1000
  acc = g392(acc, 3) % 1000
  acc = g392(acc, 4) % 1000
  acc = g392(acc, 5) % 1000
  acc = g392(acc, 6) % 1000
  acc = g392(acc, 7) % 1000
  acc = g392(acc, 8) % 1000
  acc = g392(acc, 9) % 1000
  acc = g392(acc, 10) % 1000
end
do
  local function g393(a, b) return a * 3 - b end
  acc = g393(acc, 1) % 1000
  acc = g393(acc, 2) % 1000
  acc = g393(acc, 3) % 1000
  acc = g393(acc, 4) % 1000
  acc = g393(acc, 5) % 1000
  acc = g393(acc, 6) % 1000
  acc = g393(acc, 7) % 1000
  acc = g393(acc, 8) % 1000
  acc = g393(acc, 9) % 1000
  acc = g393(acc, 10) % 1000
end
do
  local function g394(a, b) return (a + b) / 4 end
  acc = g394(acc, 1) % 1000
  acc = g394(acc, 2) % 1000
  acc = g394(acc, 3) % 1000
  acc = g394(acc, 4) % 1000
  acc = g394(acc, 5) % 1000
  acc = g394(acc, 6) % 1000
  acc = g394(acc, 7) % 1000
  acc = g394(acc, 8) % 1000
  acc = g394(acc, 9) % 1000
  acc = g394(acc, 10) % 1000
end
do
  local function g395(a, b) return a + b * 5 end
  acc = g395(acc, 1) % 1000
  acc = g395(acc, 2) % 1000
  acc = g395(acc, 3) % 1000
  acc = g395(acc, 4) % 1000
  acc = g395(acc, 5) % 1000
  acc = g395(acc, 6) % 1000
  acc = g395(acc, 7) % 1000
  acc = g395(acc, 8) % 1000
  acc = g395(acc, 9) % 1000
  acc = g395(acc, 10) % 1000
end
do
  local function g396(a, b) return (a - 6) * b end
  acc = g396(acc, 1) % 1000
  acc = g396(acc, 2) % 1000
  acc = g396(acc, 3) % 1000
  acc = g396(acc, 4) % 1000
  acc = g396(acc, 5) % 1000
  acc = g396(acc, 6) % 1000
  acc = g396(acc, 7) % 1000
  acc = g396(acc, 8) % 1000
  acc = g396(acc, 9) % 1000
  acc = g396(acc, 10) % 1000
end
do
  local function g397(a, b) return a // 7 + b % 7 end
  acc = g397(acc, 1) % 1000
  acc = g397(acc, 2) % 1000
  acc = g397(acc, 3) % 1000
  acc = g397(acc, 4) % 1000
  acc = g397(acc, 5) % 1000
  acc = g397(acc, 6) % 1000
  acc = g397(acc, 7) % 1000
  acc = g397(acc, 8) % 1000
  acc = g397(acc, 9) % 1000
  acc = g397(acc, 10) % 1000
end
do
  local function g398(a, b) return a * 8 - b end
  acc = g398(acc, 1) % 1000
  acc = g398(acc, 2) % 1000
  acc = g398(acc, 3) % 1000
  acc = g398(acc, 4) % 1000
  acc = g398(acc, 5) % 1000
  acc = g398(acc, 6) % 1000
  acc = g398(acc, 7) % 1000
  acc = g398(acc, 8) % 1000
  acc = g398(acc, 9) % 1000
  acc = g398(acc, 10) % 1000
end
do
  local function g399(a, b) return (a + b) / 2 end
  acc = g399(acc, 1) % 1000
  acc = g399(acc, 2) % 1000
  acc = g399(acc, 3) % 1000
  acc = g399(acc, 4) % 1000
  acc = g399(acc, 5) % 1000
  acc = g399(acc, 6) % 1000
  acc = g399(acc, 7) % 1000
  acc = g399(acc, 8) % 1000
  acc = g399(acc, 9) % 1000
  acc = g399(acc, 10) % 1000
end
do
  local function g400(a, b) return a + b * 3 end
  acc = g400(acc, 1) % 1000
  acc = g400(acc, 2) % 1000
  acc = g400(acc, 3) % 1000
  acc = g400(acc, 4) % 1000
  acc = g400(acc, 5) % 1000
  acc = g400(acc, 6) % 1000
  acc = g400(acc, 7) % 1000
  acc = g400(acc, 8) % 1000
  acc = g400(acc, 9) % 1000
  acc = g400(acc, 10) % 1000
end
do
  local function g401(a, b) return (a - 4) * b end
  acc = g401(acc, 1) % 1000
  acc = g401(acc, 2) % 1000
  acc = g401(acc, 3) % 1000
  acc = g401(acc, 4) % 1000
  acc = g401(acc, 5) % 1000
  acc = g401(acc, 6) % 1000
  acc = g401(acc, 7) % 1000
  acc = g401(acc, 8) % 1000
  acc = g401(acc, 9) % 1000
  acc = g401(acc, 10) % 1000
end
do
  local function g402(a, b) return a // 5 + b % 5 end
  acc = g402(acc, 1) % 1000
  acc = g402(acc, 2) % 1000
  acc = g402(acc, 3) % 1000
  acc = g402(acc, 4) % 1000
  acc = g402(acc, 5) % 1000
  acc = g402(acc, 6) % 1000
  acc = g402(acc, 7) % 1000
  acc = g402(acc, 8) % 1000
  acc = g402(acc, 9) % 1000
  acc = g402(acc, 10) % 1000
end
do
  local function g403(a, b) return a * 6 - b end
  acc = g403(acc, 1) % 1000
  acc = g403(acc, 2) % 1000
  acc = g403(acc, 3) % 1000
  acc = g403(acc, 4) % 1000
  acc = g403(acc, 5) % 1000
  acc = g403(acc, 6) % 1000
  acc = g403(acc, 7) % 1000
  acc = g403(acc, 8) % 1000
  acc = g403(acc, 9) % 1000
  acc = g403(acc, 10) % 1000
end
do
  local function g404(a, b) return (a + b) / 7 end
  acc = g404(acc, 1) % 1000
  acc = g404(acc, 2) % 1000
  acc = g404(acc, 3) % 1000
  acc = g404(acc, 4) % 1000
  acc = g404(acc, 5) % 1000
  acc = g404(acc, 6) % 1000
  acc = g404(acc, 7) % 1000
  acc = g404(acc, 8) % 1000
  acc = g404(acc, 9) % 1000
  acc = g404(acc, 10) % 1000
end
do
  local function g405(a, b) return a + b * 8 end
  acc = g405(acc, 1) % 1000
  acc = g405(acc, 2) % 1000
  acc = g405(acc, 3) % 1000
  acc = g405(acc, 4) % 1000
  acc = g405(acc, 5) % 1000
  acc = g405(acc, 6) % 1000
  acc = g405(acc, 7) % 1000
  acc = g405(acc, 8) % 1000
  acc = g405(acc, 9) % 1000
  acc = g405(acc, 10) % 1000
end
do
  local function g406(a, b) return (a - 2) * b end
  acc = g406(acc, 1) % 1000
  acc = g406(acc, 2) % 1000
  acc = g406(acc, 3) % 1000
  acc = g406(acc, 4) % 1000
  acc = g406(acc, 5) % 1000
  acc = g406(acc, 6) % 1000
  acc = g406(acc, 7) % 1000
  acc = g406(acc, 8) % 1000
  acc = g406(acc, 9) % 1000
  acc = g406(acc, 10) % 1000
end
do
  local function g407(a, b) return a // 3 + b % 3 end
  acc = g407(acc, 1) % 1000
  acc = g407(acc, 2) % 1000
  acc = g407(acc, 3) % 1000
  acc = g407(acc, 4) % 1000
  acc = g407(acc, 5) % 1000
  acc = g407(acc, 6) % 1000
  acc = g407(acc, 7) % 1000
  acc = g407(acc, 8) % 1000
  acc = g407(acc, 9) % 1000
  acc = g407(acc, 10) % 1000
end
do
  local function g408(a, b) return a * 4 - b end
  acc = g408(acc, 1) % 1000
  acc = g408(acc, 2) % 1000
  acc = g408(acc, 3) % 1000
  acc = g408(acc, 4) % 1000
  acc = g408(acc, 5) % 1000
  acc = g408(acc, 6) % 1000
  acc = g408(acc, 7) % 1000
  acc = g408(acc, 8) % 1000
  acc = g408(acc, 9) % 1000
  acc = g408(acc, 10) % 1000
end
do
  local function g409(a, b) return (a + b) / 5 end
  acc = g409(acc, 1) % 1000
  acc = g409(acc, 2) % 1000
  acc = g409(acc, 3) % 1000
  acc = g409(acc, 4) % 1000
  acc = g409(acc, 5) % 1000
  acc = g409(acc, 6) % 1000
  acc = g409(acc, 7) % 1000
  acc = g409(acc, 8) % 1000
  acc = g409(acc, 9) % 1000
  acc = g409(acc, 10) % 1000
end
do
  local function g410(a, b) return a + b * 6 end
  acc = g410(acc, 1) % 1000
  acc = g410(acc, 2) % 1000
  acc = g410(acc, 3) % 1000
  acc = g410(acc, 4) % 1000
  acc = g410(acc, 5) % 1000
  acc = g410(acc, 6) % 1000
  acc = g410(acc, 7) % 1000
  acc = g410(acc, 8) % 1000
  acc = g410(acc, 9) % 1000
  acc = g410(acc, 10) % 1000
end
do
  local function g411(a, b) return (a - 7) * b end
  acc = g411(acc, 1) % 1000
  acc = g411(acc, 2) % 1000
  acc = g411(acc, 3) % 1000
  acc = g411(acc, 4) % 1000
  acc = g411(acc, 5) % 1000
  acc = g411(acc, 6) % 1000
  acc = g411(acc, 7) % 1000
  acc = g411(acc, 8) % 1000
  acc = g411(acc, 9) % 1000
  acc = g411(acc, 10) % 1000
end
do
  local function g412(a, b) return a // 8 + b % 8 end
  acc = g412(acc, 1) % 1000
  acc = g412(acc, 2) % 1000
  acc = g412(acc, 3) % 1000
  acc = g412(acc, 4) % 1000
  acc = g412(acc, 5) % 1000
  acc = g412(acc, 6) % 1000
  acc = g412(acc, 7) % 1000
  acc = g412(acc, 8) % 1000
  acc = g412(acc, 9) % 1000
  acc = g412(acc, 10) % 1000
end
do
  local function g413(a, b) return a * 2 - b end
  acc = g413(acc, 1) % 1000
  acc = g413(acc, 2) % 1000
  acc = g413(acc, 3) % 1000
  acc = g413(acc, 4) % 1000
  acc = g413(acc, 5) % 1000
  acc = g413(acc, 6) % 1000
  acc = g413(acc, 7) % 1000
  acc = g413(acc, 8) % 1000
  acc = g413(acc, 9) % 1000
  acc = g413(acc, 10) % 1000
end
do
  local function g414(a, b) return (a + b) / 3 end
  acc = g414(acc, 1) % 1000
  acc = g414(acc, 2) % 1000
  acc = g414(acc, 3) % 1000
  acc = g414(acc, 4) % 1000
  acc = g414(acc, 5) % 1000
  acc = g414(acc, 6) % 1000
  acc = g414(acc, 7) % 1000
  acc = g414(acc, 8) % 1000
  acc = g414(acc, 9) % 1000
  acc = g414(acc, 10) % 1000
end
do
  local function g415(a, b) return a + b * 4 end
  acc = g415(acc, 1) % 1000
  acc = g415(acc, 2) % 1000
  acc = g415(acc, 3) % 1000
  acc = g415(acc, 4) % 1000
  acc = g415(acc, 5) % 1000
  acc = g415(acc, 6) % 1000
  acc = g415(acc, 7) % 1000
  acc = g415(acc, 8) % 1000
  acc = g415(acc, 9) % 1000
  acc = g415(acc, 10) % 1000
end
do
  local function g416(a, b) return (a - 5) * b end
  acc = g416(acc, 1) % 1000
  acc = g416(acc, 2) % 1000
  acc = g416(acc, 3) % 1000
  acc = g416(acc, 4) % 1000
  acc = g416(acc, 5) % 1000
  acc = g416(acc, 6) % 1000
  acc = g416(acc, 7) % 1000
  acc = g416(acc, 8) % 1000
  acc = g416(acc, 9) % 1000
  acc = g416(acc, 10) % 1000
end
do
  local function g417(a, b) return a // 6 + b % 6 end
  acc = g417(acc, 1) % 1000
  acc = g417(acc, 2) % 1000
  acc = g417(acc, 3) % 1000
  acc = g417(acc, 4) % 1000
  acc = g417(acc, 5) % 1000
  acc = g417(acc, 6) % 1000
  acc = g417(acc, 7) % 1000
  acc = g417(acc, 8) % 1000
  acc = g417(acc, 9) % 1000
  acc = g417(acc, 10) % 1000
end
do
  local function g418(a, b) return a * 7 - b end
  acc = g418(acc, 1) % 1000
  acc = g418(acc, 2) % 1000
  acc = g418(acc, 3) % 1000
  acc = g418(acc, 4) % 1000
  acc = g418(acc, 5) % 1000
  acc = g418(acc, 6) % 1000
  acc = g418(acc, 7) % 1000
  acc = g418(acc, 8) % 1000
  acc = g418(acc, 9) % 1000
  acc = g418(acc, 10) % 1000
end
do
  local function g419(a, b) return (a + b) / 8 end
  acc = g419(acc, 1) % 1000
  acc = g419(acc, 2) % 1000
  acc = g419(acc, 3) % 1000
  acc = g419(acc, 4) % 1000
  acc = g419(acc, 5) % 1000
  acc = g419(acc, 6) % 1000
  acc = g419(acc, 7) % 1000
  acc = g419(acc, 8) % 1000
  acc = g419(acc, 9) % 1000
  acc = g419(acc, 10) % 1000
end
do
  local function g420(a, b) return a + b * 2 end
  acc = g420(acc, 1) % 1000
  acc = g420(acc, 2) % 1000
  acc = g420(acc, 3) % 1000
  acc = g420(acc, 4) % 1000
  acc = g420(acc, 5) % 1000
  acc = g420(acc, 6) % 1000
  acc = g420(acc, 7) % 1000
  acc = g420(acc, 8) % 1000
  acc = g420(acc, 9) % 1000
  acc = g420(acc, 10) % 1000
end
do
  local function g421(a, b) return (a - 3) * b end
  acc = g421(acc, 1) % 1000
  acc = g421(acc, 2) % 1000
  acc = g421(acc, 3) % 1000
  acc = g421(acc, 4) % 1000
  acc = g421(acc, 5) % 1000
  acc = g421(acc, 6) % 1000
  acc = g421(acc, 7) % 1000
  acc = g421(acc, 8) % 1000
  acc = g421(acc, 9) % 1000
  acc = g421(acc, 10) % 1000
end
do
  local function g422(a, b) return a // 4 + b % 4 end
  acc = g422(acc, 1) % 1000
  acc = g422(acc, 2) % 1000
  acc = g422(acc, 3) % 1000
  acc = g422(acc, 4) % 1000
  acc = g422(acc, 5) % 1000
  acc = g422(acc, 6) % 1000
  acc = g422(acc, 7) % 1000
  acc = g422(acc, 8) % 1000
  acc = g422(acc, 9) % 1000
  acc = g422(acc, 10) % 1000
end
do
  local function g423(a, b) return a * 5 - b end
  acc = g423(acc, 1) % 1000
  acc = g423(acc, 2) % 1000
  acc = g423(acc, 3) % 1000
  acc = g423(acc, 4) % 1000
  acc = g423(acc, 5) % 1000
  acc = g423(acc, 6) % 1000
  acc = g423(acc, 7) % 1000
  acc = g423(acc, 8) % 1000
  acc = g423(acc, 9) % 1000
  acc = g423(acc, 10) % 1000
end
do
  local function g424(a, b) return (a + b) / 6 end
  acc = g424(acc, 1) % 1000
  acc = g424(acc, 2) % 1000
  acc = g424(acc, 3) % 1000
  acc = g424(acc, 4) % 1000
  acc = g424(acc, 5) % 1000
  acc = g424(acc, 6) % 1000
  acc = g424(acc, 7) % 1000
  acc = g424(acc, 8) % 1000
  acc = g424(acc, 9) % 1000
  acc = g424(acc, 10) % 1000
end
do
  local function g425(a, b) return a + b * 7 end
  acc = g425(acc, 1) % 1000
  acc = g425(acc, 2) % 1000
  acc = g425(acc, 3) % 1000
  acc = g425(acc, 4) % 1000
  acc = g425(acc, 5) % 1000
  acc = g425(acc, 6) % 1000
  acc = g425(acc, 7) % 1000
  acc = g425(acc, 8) % 1000
  acc = g425(acc, 9) % 1000
  acc = g425(acc, 10) % 1000
end
do
  local function g426(a, b) return (a - 8) * b end
  acc = g426(acc, 1) % 1000
  acc = g426(acc, 2) % 1000
  acc = g426(acc, 3) % 1000
  acc = g426(acc, 4) % 1000
  acc = g426(acc, 5) % 1000
  acc = g426(acc, 6) % 1000
  acc = g426(acc, 7) % 1000
  acc = g426(acc, 8) % 1000
  acc = g426(acc, 9) % 1000
  acc = g426(acc, 10) % 1000
end
do
  local function g427(a, b) return a // 2 + b % 2 end
  acc = g427(acc, 1) % 1000
  acc = g427(acc, 2) % 1000
  acc = g427(acc, 3) % 1000
  acc = g427(acc, 4) % 1000
  acc = g427(acc, 5) % 1000
  acc = g427(acc, 6) % 1000
  acc = g427(acc, 7) % 1000
  acc = g427(acc, 8) % 1000
  acc = g427(acc, 9) % 1000
  acc = g427(acc, 10) % 1000
end
do
  local function g428(a, b) return a * 3 - b end
  acc = g428(acc, 1) % 1000
  acc = g428(acc, 2) % 1000
  acc = g428(acc, 3) % 1000
  acc = g428(acc, 4) % 1000
  acc = g428(acc, 5) % 1000
  acc = g428(acc, 6) % 1000
  acc = g428(acc, 7) % 1000
  acc = g428(acc, 8) % 1000
  acc = g428(acc, 9) % 1000
  acc = g428(acc, 10) % 1000
end
do
  local function g429(a, b) return (a + b) / 4 end
  acc = g429(acc, 1) % 1000
  acc = g429(acc, 2) % 1000
  acc = g429(acc, 3) % 1000
  acc = g429(acc, 4) % 1000
  acc = g429(acc, 5) % 1000
  acc = g429(acc, 6) % 1000
  acc = g429(acc, 7) % 1000
  acc = g429(acc, 8) % 1000
  acc = g429(acc, 9) % 1000
  acc = g429(acc, 10) % 1000
end
do
  local function g430(a, b) return a + b * 5 end
  acc = g430(acc, 1) % 1000
  acc = g430(acc, 2) % 1000
  acc = g430(acc, 3) % 1000
  acc = g430(acc, 4) % 1000
  acc = g430(acc, 5) % 1000
  acc = g430(acc, 6) % 1000
  acc = g430(acc, 7) % 1000
  acc = g430(acc, 8) % 1000
  acc = g430(acc, 9) % 1000
  acc = g430(acc, 10) % 1000
end
do
  local function g431(a, b) return (a - 6) * b end
  acc = g431(acc, 1) % 1000
  acc = g431(acc, 2) % 1000
  acc = g431(acc, 3) % 1000
  acc = g431(acc, 4) % 1000
  acc = g431(acc, 5) % 1000
  acc = g431(acc, 6) % 1000
  acc = g431(acc, 7) % 1000
  acc = g431(acc, 8) % 1000
  acc = g431(acc, 9) % 1000
  acc = g431(acc, 10) % 1000
end
do
  local function g432(a, b) return a // 7 + b % 7 end
  acc = g432(acc, 1) % 1000
  acc = g432(acc, 2) % 1000
  acc = g432(acc, 3) % 1000
  acc = g432(acc, 4) % 1000
  acc = g432(acc, 5) % 1000
  acc = g432(acc, 6) % 1000
  acc = g432(acc, 7) % 1000
  acc = g432(acc, 8) % 1000
  acc = g432(acc, 9) % 1000
  acc = g432(acc, 10) % 1000
end
do
  local function g433(a, b) return a * 8 - b end
  acc = g433(acc, 1) % 1000
  acc = g433(acc, 2) % 1000
  acc = g433(acc, 3) % 1000
  acc = g433(acc, 4) % 1000
  acc = g433(acc, 5) % 1000
  acc = g433(acc, 6) % 1000
  acc = g433(acc, 7) % 1000
  acc = g433(acc, 8) % 1000
  acc = g433(acc, 9) % 1000
  acc = g433(acc, 10) % 1000
end
do
  local function g434(a, b) return (a + b) / 2 end
  acc = g434(acc, 1) % 1000
  acc = g434(acc, 2) % 1000
  acc = g434(acc, 3) % 1000
  acc = g434(acc, 4) % 1000
  acc = g434(acc, 5) % 1000
  acc = g434(acc, 6) % 1000
  acc = g434(acc, 7) % 1000
  acc = g434(acc, 8) % 1000
  acc = g434(acc, 9) % 1000
  acc = g434(acc, 10) % 1000
end
do
  local function g435(a, b) return a + b * 3 end
  acc = g435(acc, 1) % 1000
  acc = g435(acc, 2) % 1000
  acc = g435(acc, 3) % 1000
  acc = g435(acc, 4) % 1000
  acc = g435(acc, 5) % 1000
  acc = g435(acc, 6) % 1000
  acc = g435(acc, 7) % 1000
  acc = g435(acc, 8) % 1000
  acc = g435(acc, 9) % 1000
  acc = g435(acc, 10) % 1000
end
do
  local function g436(a, b) return (a - 4) * b end
  acc = g436(acc, 1) % 1000
  acc = g436(acc, 2) % 1000
  acc = g436(acc, 3) % 1000
  acc = g436(acc, 4) % 1000
  acc = g436(acc, 5) % 1000
  acc = g436(acc, 6) % 1000
  acc = g436(acc, 7) % 1000
  acc = g436(acc, 8) % 1000
  acc = g436(acc, 9) % 1000
  acc = g436(acc, 10) % 1000
end
do
  local function g437(a, b) return a // 5 + b % 5 end
  acc = g437(acc, 1) % 1000
  acc = g437(acc, 2) % 1000
  acc = g437(acc, 3) % 1000
  acc = g437(acc, 4) % 1000
  acc = g437(acc, 5) % 1000
  acc = g437(acc, 6) % 1000
  acc = g437(acc, 7) % 1000
  acc = g437(acc, 8) % 1000
  acc = g437(acc, 9) % 1000
  acc = g437(acc, 10) % 1000
end
do
  local function g438(a, b) return a * 6 - b end
  acc = g438(acc, 1) % 1000
  acc = g438(acc, 2) % 1000
  acc = g438(acc, 3) % 1000
  acc = g438(acc, 4) % 1000
  acc = g438(acc, 5) % 1000
  acc = g438(acc, 6) % 1000
  acc = g438(acc, 7) % 1000
  acc = g438(acc, 8) % 1000
  acc = g438(acc, 9) % 1000
  acc = g438(acc, 10) % 1000
end
do
  local function g439(a, b) return (a + b) / 7 end
  acc = g439(acc, 1) % 1000
  acc = g439(acc, 2) % 1000
  acc = g439(acc, 3) % 1000
  acc = g439(acc, 4) % 1000
  acc = g439(acc, 5) % 1000
  acc = g439(acc, 6) % 1000
  acc = g439(acc, 7) % 1000
  acc = g439(acc, 8) % 1000
  acc = g439(acc, 9) % 1000
  acc = g439(acc, 10) % 1000
end
do
  local function g440(a, b) return a + b * 8 end
  acc = g440(acc, 1) % 1000
  acc = g440(acc, 2) % 1000
  acc = g440(acc, 3) % 1000
  acc = g440(acc, 4) % 1000
  acc = g440(acc, 5) % 1000
  acc = g440(acc, 6) % 1000
  acc = g440(acc, 7) % 1000
  acc = g440(acc, 8) % 1000
  acc = g440(acc, 9) % 1000
  acc = g440(acc, 10) % 1000
end
do
  local function g441(a, b) return (a - 2) * b end
  acc = g441(acc, 1) % 1000
  acc = g441(acc, 2) % 1000
  acc = g441(acc, 3) % 1000
  acc = g441(acc, 4) % 1000
  acc = g441(acc, 5) % 1000
  acc = g441(acc, 6) % 1000
  acc = g441(acc, 7) % 1000
  acc = g441(acc, 8) % 1000
  acc = g441(acc, 9) % 1000
  acc = g441(acc, 10) % 1000
end
do
  local function g442(a, b) return a // 3 + b % 3 end
  acc = g442(acc, 1) % 1000
  acc = g442(acc, 2) % 1000
  acc = g442(acc, 3) % 1000
  acc = g442(acc, 4) % 1000
  acc = g442(acc, 5) % 1000
  acc = g442(acc, 6) % 1000
  acc = g442(acc, 7) % 1000
  acc = g442(acc, 8) % 1000
  acc = g442(acc, 9) % 1000
  acc = g442(acc, 10) % 1000
end
do
  local function g443(a, b) return a * 4 - b end
  acc = g443(acc, 1) % 1000
  acc = g443(acc, 2) % 1000
  acc = g443(acc, 3) % 1000
  acc = g443(acc, 4) % 1000
  acc = g443(acc, 5) % 1000
  acc = g443(acc, 6) % 1000
  acc = g443(acc, 7) % 1000
  acc = g443(acc, 8) % 1000
  acc = g443(acc, 9) % 1000
  acc = g443(acc, 10) % 1000
end
do
  local function g444(a, b) return (a + b) / 5 end
  acc = g444(acc, 1) % 1000
  acc = g444(acc, 2) % 1000
  acc = g444(acc, 3) % 1000
  acc = g444(acc, 4) % 1000
  acc = g444(acc, 5) % 1000
  acc = g444(acc, 6) % 1000
  acc = g444(acc, 7) % 1000
  acc = g444(acc, 8) % 1000
  acc = g444(acc, 9) % 1000
  acc = g444(acc, 10) % 1000
end
do
  local function g445(a, b) return a + b * 6 end
  acc = g445(acc, 1) % 1000
  acc = g445(acc, 2) % 1000
  acc = g445(acc, 3) % 1000
  acc = g445(acc, 4) % 1000
  acc = g445(acc, 5) % 1000
  acc = g445(acc, 6) % 1000
  acc = g445(acc, 7) % 1000
  acc = g445(acc, 8) % 1000
  acc = g445(acc, 9) % 1000
  acc = g445(acc, 10) % 1000
end
do
  local function g446(a, b) return (a - 7) * b end
  acc = g446(acc, 1) % 1000
  acc = g446(acc, 2) % 1000
  acc = g446(acc, 3) % 1000
  acc = g446(acc, 4) % 1000
  acc = g446(acc, 5) % 1000
  acc = g446(acc, 6) % 1000
  acc = g446(acc, 7) % 1000
  acc = g446(acc, 8) % 1000
  acc = g446(acc, 9) % 1000
  acc = g446(acc, 10) % 1000
end
do
  local function g447(a, b) return a // 8 + b % 8 end
  acc = g447(acc, 1) % 1000
  acc = g447(acc, 2) % 1000
  acc = g447(acc, 3) % 1000
  acc = g447(acc, 4) % 1000
  acc = g447(acc, 5) % 1000
  acc = g447(acc, 6) % 1000
  acc = g447(acc, 7) % 1000
  acc = g447(acc, 8) % 1000
  acc = g447(acc, 9) % 1000
  acc = g447(acc, 10) % 1000
end
do
  local function g448(a, b) return a * 2 - b end
  acc = g448(acc, 1) % 1000
  acc = g448(acc, 2) % 1000
  acc = g448(acc, 3) % 1000
  acc = g448(acc, 4) % 1000
  acc = g448(acc, 5) % 1000
  acc = g448(acc, 6) % 1000
  acc = g448(acc, 7) % 1000
  acc = g448(acc, 8) % 1000
  acc = g448(acc, 9) % 1000
  acc = g448(acc, 10) % 1000
end
do
  local function g449(a, b) return (a + b) / 3 end
  acc = g449(acc, 1) % 1000
  acc = g449(acc, 2) % 1000
  acc = g449(acc, 3) % 1000
  acc = g449(acc, 4) % 1000
  acc = g449(acc, 5) % 1000
  acc = g449(acc, 6) % 1000
  acc = g449(acc, 7) % 1000
  acc = g449(acc, 8) % 1000
  acc = g449(acc, 9) % 1000
  acc = g449(acc, 10) % 1000
end
do
  local function g450(a, b) return a + b * 4 end
  acc = g450(acc, 1) % 1000
  acc = g450(acc, 2) % 1000
  acc = g450(acc, 3) % 1000
  acc = g450(acc, 4) % 1000
  acc = g450(acc, 5) % 1000
  acc = g450(acc, 6) % 1000
  acc = g450(acc, 7) % 1000
  acc = g450(acc, 8) % 1000
  acc = g450(acc, 9) % 1000
  acc = g450(acc, 10) % 1000
end
do
  local function g451(a, b) return (a - 5) * b end
  acc = g451(acc, 1) % 1000
  acc = g451(acc, 2) % 1000
  acc = g451(acc, 3) % 1000
  acc = g451(acc, 4) % 1000
  acc = g451(acc, 5) % 1000
  acc = g451(acc, 6) % 1000
  acc = g451(acc, 7) % 1000
  acc = g451(acc, 8) % 1000
  acc = g451(acc, 9) % 1000
  acc = g451(acc, 10) % 1000
end
do
  local function g452(a, b) return a // 6 + b % 6 end
  acc = g452(acc, 1) % 1000
  acc = g452(acc, 2) % 1000
  acc = g452(acc, 3) % 1000
  acc = g452(acc, 4) % 1000
  acc = g452(acc, 5) % 1000
  acc = g452(acc, 6) % 1000
  acc = g452(acc, 7) % 1000
  acc = g452(acc, 8) % 1000
  acc = g452(acc, 9) % 1000
  acc = g452(acc, 10) % 1000
end
do
  local function g453(a, b) return a * 7 - b end
  acc = g453(acc, 1) % 1000
  acc = g453(acc, 2) % 1000
  acc = g453(acc, 3) % 1000
  acc = g453(acc, 4) % 1000
  acc = g453(acc, 5) % 1000
  acc = g453(acc, 6) % 1000
  acc = g453(acc, 7) % 1000
  acc = g453(acc, 8) % 1000
  acc = g453(acc, 9) % 1000
  acc = g453(acc, 10) % 1000
end
do
  local function g454(a, b) return (a + b) / 8 end
  acc = g454(acc, 1) % 1000
  acc = g454(acc, 2) % 1000
  acc = g454(acc, 3) % 1000
  acc = g454(acc, 4) % 1000
  acc = g454(acc, 5) % 1000
  acc = g454(acc, 6) % 1000
  acc = g454(acc, 7) % 1000
  acc = g454(acc, 8) % 1000
  acc = g454(acc, 9) % 1000
  acc = g454(acc, 10) % 1000
end
do
  local function g455(a, b) return a + b * 2 end
  acc = g455(acc, 1) % 1000
  acc = g455(acc, 2) % 1000
  acc = g455(acc, 3) % 1000
  acc = g455(acc, 4) % 1000
  acc = g455(acc, 5) % 1000
  acc = g455(acc, 6) % 1000
  acc = g455(acc, 7) % 1000
  acc = g455(acc, 8) % 1000
  acc = g455(acc, 9) % 1000
  acc = g455(acc, 10) % 1000
end
do
  local function g456(a, b) return (a - 3) * b end
  acc = g456(acc, 1) % 1000
  acc = g456(acc, 2) % 1000
  acc = g456(acc, 3) % 1000
  acc = g456(acc, 4) % 1000
  acc = g456(acc, 5) % 1000
  acc = g456(acc, 6) % 1000
  acc = g456(acc, 7) % 1000
  acc = g456(acc, 8) % 1000
  acc = g456(acc, 9) % 1000
  acc = g456(acc, 10) % 1000
end
do
  local function g457(a, b) return a // 4 + b % 4 end
  acc = g457(acc, 1) % 1000
  acc = g457(acc, 2) % 1000
  acc = g457(acc, 3) % 1000
  acc = g457(acc, 4) % 1000
  acc = g457(acc, 5) % 1000
  acc = g457(acc, 6) % 1000
  acc = g457(acc, 7) % 1000
  acc = g457(acc, 8) % 1000
  acc = g457(acc, 9) % 1000
  acc = g457(acc, 10) % 1000
end
do
  local function g458(a, b) return a * 5 - b end
  acc = g458(acc, 1) % 1000
  acc = g458(acc, 2) % 1000
  acc = g458(acc, 3) % 1000
  acc = g458(acc, 4) % 1000
  acc = g458(acc, 5) % 1000
  acc = g458(acc, 6) % 1000
  acc = g458(acc, 7) % 1000
  acc = g458(acc, 8) % 1000
  acc = g458(acc, 9) % 1000
  acc = g458(acc, 10) % 1000
end
do
  local function g459(a, b) return (a + b) / 6 end
  acc = g459(acc, 1) % 1000
  acc = g459(acc, 2) % 1000
  acc = g459(acc, 3) % 1000
  acc = g459(acc, 4) % 1000
  acc = g459(acc, 5) % 1000
  acc = g459(acc, 6) % 1000
  acc = g459(acc, 7) % 1000
  acc = g459(acc, 8) % 1000
  acc = g459(acc, 9) % 1000
  acc = g459(acc, 10) % 1000
end
do
  local function g460(a, b) return a + b * 7 end
  acc = g460(acc, 1) % 1000
  acc = g460(acc, 2) % 1000
  acc = g460(acc, 3) % 1000
  acc = g460(acc, 4) % 1000
  acc = g460(acc, 5) % 1000
  acc = g460(acc, 6) % 1000
  acc = g460(acc, 7) % 1000
  acc = g460(acc, 8) % 1000
  acc = g460(acc, 9) % 1000
  acc = g460(acc, 10) % 1000
end
do
  local function g461(a, b) return (a - 8) * b end
  acc = g461(acc, 1) % 1000
  acc = g461(acc, 2) % 1000
  acc = g461(acc, 3) % 1000
  acc = g461(acc, 4) % 1000
  acc = g461(acc, 5) % 1000
  acc = g461(acc, 6) % 1000
  acc = g461(acc, 7) % 1000
  acc = g461(acc, 8) % 1000
  acc = g461(acc, 9) % 1000
  acc = g461(acc, 10) % 1000
end
do
  local function g462(a, b) return a // 2 + b % 2 end
  acc = g462(acc, 1) % 1000
  acc = g462(acc, 2) % 1000
  acc = g462(acc, 3) % 1000
  acc = g462(acc, 4) % 1000
  acc = g462(acc, 5) % 1000
  acc = g462(acc, 6) % 1000
  acc = g462(acc, 7) % 1000
  acc = g462(acc, 8) % 1000
  acc = g462(acc, 9) % 1000
  acc = g462(acc, 10) % 1000
end
do
  local function g463(a, b) return a * 3 - b end
  acc = g463(acc, 1) % 1000
  acc = g463(acc, 2) % 1000
  acc = g463(acc, 3) % 1000
  acc = g463(acc, 4) % 1000
  acc = g463(acc, 5) % 1000
  acc = g463(acc, 6) % 1000
  acc = g463(acc, 7) % 1000
  acc = g463(acc, 8) % 1000
  acc = g463(acc, 9) % 1000
  acc = g463(acc, 10) % 1000
end
do
  local function g464(a, b) return (a + b) / 4 end
  acc = g464(acc, 1) % 1000
  acc = g464(acc, 2) % 1000
  acc = g464(acc, 3) % 1000
  acc = g464(acc, 4) % 1000
  acc = g464(acc, 5) % 1000
  acc = g464(acc, 6) % 1000
  acc = g464(acc, 7) % 1000
  acc = g464(acc, 8) % 1000
  acc = g464(acc, 9) % 1000
  acc = g464(acc, 10) % 1000
end
do
  local function g465(a, b) return a + b * 5 end
  acc = g465(acc, 1) % 1000
  acc = g465(acc, 2) % 1000
  acc = g465(acc, 3) % 1000
  acc = g465(acc, 4) % 1000
  acc = g465(acc, 5) % 1000
  acc = g465(acc, 6) % 1000
  acc = g465(acc, 7) % 1000
  acc = g465(acc, 8) % 1000
  acc = g465(acc, 9) % 1000
  acc = g465(acc, 10) % 1000
end
do
  local function g466(a, b) return (a - 6) * b end
  acc = g466(acc, 1) % 1000
  acc = g466(acc, 2) % 1000
  acc = g466(acc, 3) % 1000
  acc = g466(acc, 4) % 1000
  acc = g466(acc, 5) % 1000
  acc = g466(acc, 6) % 1000
  acc = g466(acc, 7) % 1000
  acc = g466(acc, 8) % 1000
  acc = g466(acc, 9) % 1000
  acc = g466(acc, 10) % 1000
end
do
  local function g467(a, b) return a // 7 + b % 7 end
  acc = g467(acc, 1) % 1000
  acc = g467(acc, 2) % 1000
  acc = g467(acc, 3) % 1000
  acc = g467(acc, 4) % 1000
  acc = g467(acc, 5) % 1000
  acc = g467(acc, 6) % 1000
  acc = g467(acc, 7) % 1000
  acc = g467(acc, 8) % 1000
  acc = g467(acc, 9) % 1000
  acc = g467(acc, 10) % 1000
end
do
  local function g468(a, b) return a * 8 - b end
  acc = g468(acc, 1) % 1000
  acc = g468(acc, 2) % 1000
  acc = g468(acc, 3) % 1000
  acc = g468(acc, 4) % 1000
  acc = g468(acc, 5) % 1000
  acc = g468(acc, 6) % 1000
  acc = g468(acc, 7) % 1000
  acc = g468(acc, 8) % 1000
  acc = g468(acc, 9) % 1000
  acc = g468(acc, 10) % 1000
end
do
  local function g469(a, b) return (a + b) / 2 end
  acc = g469(acc, 1) % 1000
  acc = g469(acc, 2) % 1000
  acc = g469(acc, 3) % 1000
  acc = g469(acc, 4) % 1000
  acc = g469(acc, 5) % 1000
  acc = g469(acc, 6) % 1000
  acc = g469(acc, 7) % 1000
  acc = g469(acc, 8) % 1000
  acc = g469(acc, 9) % 1000
  acc = g469(acc, 10) % 1000
end
do
  local function g470(a, b) return a + b * 3 end
  acc = g470(acc, 1) % 1000
  acc = g470(acc, 2) % 1000
  acc = g470(acc, 3) % 1000
  acc = g470(acc, 4) % 1000
  acc = g470(acc, 5) % 1000
  acc = g470(acc, 6) % 1000
  acc = g470(acc, 7) % 1000
  acc = g470(acc, 8) % 1000
  acc = g470(acc, 9) % 1000
  acc = g470(acc, 10) % 1000
end
do
  local function g471(a, b) return (a - 4) * b end
  acc = g471(acc, 1) % 1000
  acc = g471(acc, 2) % 1000
  acc = g471(acc, 3) % 1000
  acc = g471(acc, 4) % 1000
  acc = g471(acc, 5) % 1000
  acc = g471(acc, 6) % 1000
  acc = g471(acc, 7) % 1000
  acc = g471(acc, 8) % 1000
  acc = g471(acc, 9) % 1000
  acc = g471(acc, 10) % 1000
end
do
  local function g472(a, b) return a // 5 + b % 5 end
  acc = g472(acc, 1) % 1000
  acc = g472(acc, 2) % 1000
  acc = g472(acc, 3) % 1000
  acc = g472(acc, 4) % 1000
  acc = g472(acc, 5) % 1000
  acc = g472(acc, 6) % 1000
  acc = g472(acc, 7) % 1000
  acc = g472(acc, 8) % 1000
  acc = g472(acc, 9) % 1000
  acc = g472(acc, 10) % 1000
end
do
  local function g473(a, b) return a * 6 - b end
  acc = g473(acc, 1) % 1000
  acc = g473(acc, 2) % 1000
  acc = g473(acc, 3) % 1000
  acc = g473(acc, 4) % 1000
  acc = g473(acc, 5) % 1000
  acc = g473(acc, 6) % 1000
  acc = g473(acc, 7) % 1000
  acc = g473(acc, 8) % 1000
  acc = g473(acc, 9) % 1000
  acc = g473(acc, 10) % 1000
end
do
  local function g474(a, b) return (a + b) / 7 end
  acc = g474(acc, 1) % 1000
  acc = g474(acc, 2) % 1000
  acc = g474(acc, 3) % 1000
  acc = g474(acc, 4) % 1000
  acc = g474(acc, 5) % 1000
  acc = g474(acc, 6) % 1000
  acc = g474(acc, 7) % 1000
  acc = g474(acc, 8) % 1000
  acc = g474(acc, 9) % 1000
  acc = g474(acc, 10) % 1000
end
do
  local function g475(a, b) return a + b * 8 end
  acc = g475(acc, 1) % 1000
  acc = g475(acc, 2) % 1000
  acc = g475(acc, 3) % 1000
  acc = g475(acc, 4) % 1000
  acc = g475(acc, 5) % 1000
  acc = g475(acc, 6) % 1000
  acc = g475(acc, 7) % 1000
  acc = g475(acc, 8) % 1000
  acc = g475(acc, 9) % 1000
  acc = g475(acc, 10) % 1000
end
do
  local function g476(a, b) return (a - 2) * b end
  acc = g476(acc, 1) % 1000
  acc = g476(acc, 2) % 1000
  acc = g476(acc, 3) % 1000
  acc = g476(acc, 4) % 1000
  acc = g476(acc, 5) % 1000
  acc = g476(acc, 6) % 1000
  acc = g476(acc, 7) % 1000
  acc = g476(acc, 8) % 1000
  acc = g476(acc, 9) % 1000
  acc = g476(acc, 10) % 1000
end
do
  local function g477(a, b) return a // 3 + b % 3 end
  acc = g477(acc, 1) % 1000
  acc = g477(acc, 2) % 1000
  acc = g477(acc, 3) % 1000
  acc = g477(acc, 4) % 1000
  acc = g477(acc, 5) % 1000
  acc = g477(acc, 6) % 1000
  acc = g477(acc, 7) % 1000
  acc = g477(acc, 8) % 1000
  acc = g477(acc, 9) % 1000
  acc = g477(acc, 10) % 1000
end
do
  local function g478(a, b) return a * 4 - b end
  acc = g478(acc, 1) % 1000
  acc = g478(acc, 2) % 1000
  acc = g478(acc, 3) % 1000
  acc = g478(acc, 4) % 1000
  acc = g478(acc, 5) % 1000
  acc = g478(acc, 6) % 1000
  acc = g478(acc, 7) % 1000
  acc = g478(acc, 8) % 1000
  acc = g478(acc, 9) % 1000
  acc = g478(acc, 10) % 1000
end
do
  local function g479(a, b) return (a + b) / 5 end
  acc = g479(acc, 1) % 1000
  acc = g479(acc, 2) % 1000
  acc = g479(acc, 3) % 1000
  acc = g479(acc, 4) % 1000
  acc = g479(acc, 5) % 1000
  acc = g479(acc, 6) % 1000
  acc = g479(acc, 7) % 1000
  acc = g479(acc, 8) % 1000
  acc = g479(acc, 9) % 1000
  acc = g479(acc, 10) % 1000
end
do
  local function g480(a, b) return a + b * 6 end
  acc = g480(acc, 1) % 1000
  acc = g480(acc, 2) % 1000
  acc = g480(acc, 3) % 1000
  acc = g480(acc, 4) % 1000
  acc = g480(acc, 5) % 1000
  acc = g480(acc, 6) % 1000
  acc = g480(acc, 7) % 1000
  acc = g480(acc, 8) % 1000
  acc = g480(acc, 9) % 1000
  acc = g480(acc, 10) % 1000
end
do
  local function g481(a, b) return (a - 7) * b end
  acc = g481(acc, 1) % 1000
  acc = g481(acc, 2) % 1000
  acc = g481(acc, 3) % 1000
  acc = g481(acc, 4) % 1000
  acc = g481(acc, 5) % 1000
  acc = g481(acc, 6) % 1000
  acc = g481(acc, 7) % 1000
  acc = g481(acc, 8) % 1000
  acc = g481(acc, 9) % 1000
  acc = g481(acc, 10) % 1000
end
do
  local function g482(a, b) return a // 8 + b % 8 end
  acc = g482(acc, 1) % 1000
  acc = g482(acc, 2) % 1000
  acc = g482(acc, 3) % 1000
  acc = g482(acc, 4) % 1000
  acc = g482(acc, 5) % 1000
  acc = g482(acc, 6) % 1000
  acc = g482(acc, 7) % 1000
  acc = g482(acc, 8) % 1000
  acc = g482(acc, 9) % 1000
  acc = g482(acc, 10) % 1000
end
do
  local function g483(a, b) return a * 2 - b end
  acc = g483(acc, 1) % 1000
  acc = g483(acc, 2) % 1000
  acc = g483(acc, 3) % 1000
  acc = g483(acc, 4) % 1000
  acc = g483(acc, 5) % 1000
  acc = g483(acc, 6) % 1000
  acc = g483(acc, 7) % 1000
  acc = g483(acc, 8) % 1000
  acc = g483(acc, 9) % 1000
  acc = g483(acc, 10) % 1000
end
do
  local function g484(a, b) return (a + b) / 3 end
  acc = g484(acc, 1) % 1000
  acc = g484(acc, 2) % 1000
  acc = g484(acc, 3) % 1000
  acc = g484(acc, 4) % 1000
  acc = g484(acc, 5) % 1000
  acc = g484(acc, 6) % 1000
  acc = g484(acc, 7) % 1000
  acc = g484(acc, 8) % 1000
  acc = g484(acc, 9) % 1000
  acc = g484(acc, 10) % 1000
end
do
  local function g485(a, b) return a + b * 4 end
  acc = g485(acc, 1) % 1000
  acc = g485(acc, 2) % 1000
  acc = g485(acc, 3) % 1000
  acc = g485(acc, 4) % 1000
  acc = g485(acc, 5) % 1000
  acc = g485(acc, 6) % 1000
  acc = g485(acc, 7) % 1000
  acc = g485(acc, 8) % 1000
  acc = g485(acc, 9) % 1000
  acc = g485(acc, 10) % 1000
end
do
  local function g486(a, b) return (a - 5) * b end
  acc = g486(acc, 1) % 1000
  acc = g486(acc, 2) % 1000
  acc = g486(acc, 3) % 1000
  acc = g486(acc, 4) % 1000
  acc = g486(acc, 5) % 1000
  acc = g486(acc, 6) % 1000
  acc = g486(acc, 7) % 1000
  acc = g486(acc, 8) % 1000
  acc = g486(acc, 9) % 1000
  acc = g486(acc, 10) % 1000
end
do
  local function g487(a, b) return a // 6 + b % 6 end
  acc = g487(acc, 1) % 1000
  acc = g487(acc, 2) % 1000
  acc = g487(acc, 3) % 1000
  acc = g487(acc, 4) % 1000
  acc = g487(acc, 5) % 1000
  acc = g487(acc, 6) % 1000
  acc = g487(acc, 7) % 1000
  acc = g487(acc, 8) % 1000
  acc = g487(acc, 9) % 1000
  acc = g487(acc, 10) % 1000
end
do
  local function g488(a, b) return a * 7 - b end
  acc = g488(acc, 1) % 1000
  acc = g488(acc, 2) % 1000
  acc = g488(acc, 3) % 1000
  acc = g488(acc, 4) % 1000
  acc = g488(acc, 5) % 1000
  acc = g488(acc, 6) % 1000
  acc = g488(acc, 7) % 1000
  acc = g488(acc, 8) % 1000
  acc = g488(acc, 9) % 1000
  acc = g488(acc, 10) % 1000
end
do
  local function g489(a, b) return (a + b) / 8 end
  acc = g489(acc, 1) % 1000
  acc = g489(acc, 2) % 1000
  acc = g489(acc, 3) % 1000
  acc = g489(acc, 4) % 1000
  acc = g489(acc, 5) % 1000
  acc = g489(acc, 6) % 1000
  acc = g489(acc, 7) % 1000
  acc = g489(acc, 8) % 1000
  acc = g489(acc, 9) % 1000
  acc = g489(acc, 10) % 1000
end
do
  local function g490(a, b) return a + b * 2 end
  acc = g490(acc, 1) % 1000
  acc = g490(acc, 2) % 1000
  acc = g490(acc, 3) % 1000
  acc = g490(acc, 4) % 1000
  acc = g490(acc, 5) % 1000
  acc = g490(acc, 6) % 1000
  acc = g490(acc, 7) % 1000
  acc = g490(acc, 8) % 1000
  acc = g490(acc, 9) % 1000
  acc = g490(acc, 10) % 1000
end
do
  local function g491(a, b) return (a - 3) * b end
  acc = g491(acc, 1) % 1000
  acc = g491(acc, 2) % 1000
  acc = g491(acc, 3) % 1000
  acc = g491(acc, 4) % 1000
  acc = g491(acc, 5) % 1000
  acc = g491(acc, 6) % 1000
  acc = g491(acc, 7) % 1000
  acc = g491(acc, 8) % 1000
  acc = g491(acc, 9) % 1000
  acc = g491(acc, 10) % 1000
end
do
  local function g492(a, b) return a // 4 + b % 4 end
  acc = g492(acc, 1) % 1000
  acc = g492(acc, 2) % 1000
  acc = g492(acc, 3) % 1000
  acc = g492(acc, 4) % 1000
  acc = g492(acc, 5) % 1000
  acc = g492(acc, 6) % 1000
  acc = g492(acc, 7) % 1000
  acc = g492(acc, 8) % 1000
  acc = g492(acc, 9) % 1000
  acc = g492(acc, 10) % 1000
end
do
  local function g493(a, b) return a * 5 - b end
  acc = g493(acc, 1) % 1000
  acc = g493(acc, 2) % 1000
  acc = g493(acc, 3) % 1000
  acc = g493(acc, 4) % 1000
  acc = g493(acc, 5) % 1000
  acc = g493(acc, 6) % 1000
  acc = g493(acc, 7) % 1000
  acc = g493(acc, 8) % 1000
  acc = g493(acc, 9) % 1000
  acc = g493(acc, 10) % 1000
end
do
  local function g494(a, b) return (a + b) / 6 end
  acc = g494(acc, 1) % 1000
  acc = g494(acc, 2) % 1000
  acc = g494(acc, 3) % 1000
  acc = g494(acc, 4) % 1000
  acc = g494(acc, 5) % 1000
  acc = g494(acc, 6) % 1000
  acc = g494(acc, 7) % 1000
  acc = g494(acc, 8) % 1000
  acc = g494(acc, 9) % 1000
  acc = g494(acc, 10) % 1000
end
do
  local function g495(a, b) return a + b * 7 end
  acc = g495(acc, 1) % 1000
  acc = g495(acc, 2) % 1000
  acc = g495(acc, 3) % 1000
  acc = g495(acc, 4) % 1000
  acc = g495(acc, 5) % 1000
  acc = g495(acc, 6) % 1000
  acc = g495(acc, 7) % 1000
  acc = g495(acc, 8) % 1000
  acc = g495(acc, 9) % 1000
  acc = g495(acc, 10) % 1000
end
do
  local function g496(a, b) return (a - 8) * b end
  acc = g496(acc, 1) % 1000
  acc = g496(acc, 2) % 1000
  acc = g496(acc, 3) % 1000
  acc = g496(acc, 4) % 1000
  acc = g496(acc, 5) % 1000
  acc = g496(acc, 6) % 1000
  acc = g496(acc, 7) % 1000
  acc = g496(acc, 8) % 1000
  acc = g496(acc, 9) % 1000
  acc = g496(acc, 10) % 1000
end
do
  local function g497(a, b) return a // 2 + b % 2 end
  acc = g497(acc, 1) % 1000
  acc = g497(acc, 2) % 1000
  acc = g497(acc, 3) % 1000
  acc = g497(acc, 4) % 1000
  acc = g497(acc, 5) % 1000
  acc = g497(acc, 6) % 1000
  acc = g497(acc, 7) % 1000
  acc = g497(acc, 8) % 1000
  acc = g497(acc, 9) % 1000
  acc = g497(acc, 10) % 1000
end
do
  local function g498(a, b) return a * 3 - b end
  acc = g498(acc, 1) % 1000
  acc = g498(acc, 2) % 1000
  acc = g498(acc, 3) % 1000
  acc = g498(acc, 4) % 1000
  acc = g498(acc, 5) % 1000
  acc = g498(acc, 6) % 1000
  acc = g498(acc, 7) % 1000
  acc = g498(acc, 8) % 1000
  acc = g498(acc, 9) % 1000
  acc = g498(acc, 10) % 1000
end
do
  local function g499(a, b) return (a + b) / 4 end
  acc = g499(acc, 1) % 1000
  acc = g499(acc, 2) % 1000
  acc = g499(acc, 3) % 1000
  acc = g499(acc, 4) % 1000
  acc = g499(acc, 5) % 1000
  acc = g499(acc, 6) % 1000
  acc = g499(acc, 7) % 1000
  acc = g499(acc, 8) % 1000
  acc = g499(acc, 9) % 1000
  acc = g499(acc, 10) % 1000
end
print(acc)
