# Arm Cortex-M3 (Thumb-2), as in QEMU's lm3s6965evb.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(KORVEL_BARE_TARGET thumbv7m-none-eabi)
set(KORVEL_BARE_ARCH_FLAGS "-mcpu=cortex-m3 -mthumb -mfloat-abi=soft")
# GCC for Arm where it is installed: its Thumb-2 code is smaller than
# clang's (KORVEL_ARM_CLANG=1 in the environment keeps clang).
find_program(_arm_gcc arm-none-eabi-g++)
if(_arm_gcc AND NOT "$ENV{KORVEL_ARM_CLANG}")
  set(KORVEL_BARE_GCC arm-none-eabi-)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/bare.cmake)
