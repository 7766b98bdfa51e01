# DOS: a flat 32-bit program for the 386 and later, started in real mode by src/io/dos/start.S.
#   cmake -S . -B build-dos -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/dos-toolchain.cmake
# clang compiles for i386 with the 32-bit C++ headers and libraries of g++-multilib; the C
# library is src/io/dos/runtime.cpp's.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(BRAXO_DOS ON)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
foreach(lang C CXX ASM)
  set(CMAKE_${lang}_COMPILER_TARGET i386-linux-gnu)
endforeach()
# -march=i386: no instruction a 386 lacks in braxo's own code (the C++ library's few are carried
# out by the start-up's exception handler). No stack protector: it reads a guard through %gs.
set(CMAKE_CXX_FLAGS_INIT "-m32 -march=i386 -fno-pic -fno-stack-protector -ffunction-sections -fdata-sections -DBRAXO_DOS -DBRAXO_NO_THREADS")
set(CMAKE_ASM_FLAGS_INIT "-m32")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
