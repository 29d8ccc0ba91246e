# 32-bit RISC-V with the compressed instructions, machine mode.
set(CMAKE_SYSTEM_PROCESSOR riscv32)
set(KORVEL_BARE_TARGET riscv32-unknown-elf)
set(KORVEL_BARE_ARCH_FLAGS "-march=rv32imc -mabi=ilp32 -mcmodel=medany -mno-relax")
include(${CMAKE_CURRENT_LIST_DIR}/bare.cmake)
