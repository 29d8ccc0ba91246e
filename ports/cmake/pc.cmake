# 32-bit x86, for a Multiboot kernel.
set(CMAKE_SYSTEM_PROCESSOR i386)
set(KORVEL_BARE_TARGET i386-pc-none-elf)
set(KORVEL_BARE_ARCH_FLAGS "-march=i686 -mno-sse -mno-mmx")
include(${CMAKE_CURRENT_LIST_DIR}/bare.cmake)
