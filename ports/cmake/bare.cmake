# Shared part of the bare toolchains: clang and ld.lld (or, where a board's
# file asks for it, GCC for the board and its ld: KORVEL_BARE_GCC is their
# prefix), no
# C library, no exceptions or RTTI. The library's headers use a few
# header-only parts of the C++ standard library (std::array, std::min); they
# come from the host's libstdc++, whose configuration headers want the C
# library's feature headers, and a stand-in for the one that exists only
# with a 32-bit libc (and, for GCC, one for the x86 float types).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(_gcc_includes)
if(KORVEL_BARE_GCC)
  set(CMAKE_C_COMPILER ${KORVEL_BARE_GCC}gcc)
  set(CMAKE_CXX_COMPILER ${KORVEL_BARE_GCC}g++)
  set(CMAKE_ASM_COMPILER ${KORVEL_BARE_GCC}gcc)
  set(_gcc_includes ${CMAKE_CURRENT_LIST_DIR}/../common/sysinc-gcc)
else()
  set(CMAKE_C_COMPILER clang)
  set(CMAKE_CXX_COMPILER clang++)
  set(CMAKE_ASM_COMPILER clang)
  foreach(lang C CXX ASM)
    set(CMAKE_${lang}_COMPILER_TARGET ${KORVEL_BARE_TARGET})
  endforeach()
endif()

file(GLOB _cxx_dirs LIST_DIRECTORIES true /usr/include/c++/*)
list(SORT _cxx_dirs COMPARE NATURAL ORDER DESCENDING)
list(GET _cxx_dirs 0 _cxx)
get_filename_component(_cxx_version ${_cxx} NAME)
execute_process(COMMAND gcc -dumpmachine OUTPUT_VARIABLE _host OUTPUT_STRIP_TRAILING_WHITESPACE)
set(KORVEL_BARE_SYSTEM_INCLUDES ${_gcc_includes}
  ${CMAKE_CURRENT_LIST_DIR}/../common/sysinc
  ${_cxx} /usr/include/${_host}/c++/${_cxx_version} /usr/include/${_host} /usr/include)

set(_flags "${KORVEL_BARE_ARCH_FLAGS} -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections")
set(CMAKE_C_FLAGS_INIT "${_flags}")
set(CMAKE_CXX_FLAGS_INIT "${_flags}")
set(CMAKE_ASM_FLAGS_INIT "${KORVEL_BARE_ARCH_FLAGS}")
if(KORVEL_BARE_GCC)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib -Wl,--gc-sections -static")  # GCC's own ld
else()
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib -fuse-ld=lld -Wl,--gc-sections -static")
endif()
