# The DOS programs (with cmake/dos-toolchain.cmake): each an MZ .EXE made of the real-mode start,
# the 32-bit program and the C++ library's static parts, linked by src/io/dos/braxo.ld.
enable_language(ASM)
find_program(BRAXO_LD NAMES ld.bfd ld REQUIRED)
find_program(BRAXO_OBJCOPY NAMES objcopy REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} --target=i386-linux-gnu -m32 -print-file-name=libstdc++.a
                OUTPUT_VARIABLE braxo_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(braxo_gcc32 ${braxo_libstdcxx} DIRECTORY)
if(NOT EXISTS ${braxo_gcc32}/crtbeginT.o)
  message(FATAL_ERROR "the 32-bit C++ libraries are missing (Debian: g++-multilib)")
endif()
# The link: the start first, crtbegin and crtend around the program so that the unwinder finds
# its frames, the C++ library's static parts after it.
set(CMAKE_CXX_LINK_EXECUTABLE
    "${BRAXO_LD} -m elf_i386 -static -nostdlib --gc-sections --no-warn-rwx-segments -T ${CMAKE_SOURCE_DIR}/src/io/dos/braxo.ld -Map=<TARGET>.map ${braxo_gcc32}/crtbeginT.o <OBJECTS> <LINK_LIBRARIES> ${braxo_gcc32}/libstdc++.a ${braxo_gcc32}/libgcc_eh.a ${braxo_gcc32}/libgcc.a ${braxo_gcc32}/crtend.o -o <TARGET>")

add_library(braxo_dos_start STATIC src/io/dos/start.S src/io/dos/runtime.cpp src/io/dos/library.cpp)
target_include_directories(braxo_dos_start PUBLIC src)
# The C library's own functions are written out: the compiler must not make them calls to
# themselves.
set_source_files_properties(src/io/dos/runtime.cpp PROPERTIES COMPILE_OPTIONS "-ffreestanding;-fno-builtin")

# dos_program(NAME SOURCES...): NAME.EXE beside the build's other files.
function(dos_program name)
  add_executable(${name} ${ARGN})
  # The start must come first in the image: its object is named before all others.
  target_link_libraries(${name} PRIVATE braxo_dos_start)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${BRAXO_OBJCOPY} -O binary $<TARGET_FILE:${name}> $<TARGET_FILE:${name}>.bin
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/dos-exe $<TARGET_FILE:${name}>.bin
            $<TARGET_FILE:${name}>.map ${CMAKE_BINARY_DIR}/${name}.EXE
    VERBATIM)
endfunction()

dos_program(START tests/io/dos_start_test.cpp)

# BRAXO.EXE: the layers as on the other hosts, with DOS's operating-system calls.
file(GLOB braxo_dos_format CONFIGURE_DEPENDS src/format/*.cpp)
file(GLOB braxo_dos_pipeline CONFIGURE_DEPENDS src/pipeline/*.cpp)
file(GLOB braxo_dos_settings CONFIGURE_DEPENDS src/settings/*.cpp)
file(GLOB braxo_dos_driver CONFIGURE_DEPENDS src/driver/*.cpp)
dos_program(BRAXO src/main/main_dos.cpp src/base/fatal.cpp src/io/dos_stream.cpp src/io/dos_path.cpp
            src/io/os_dos.cpp ${braxo_dos_format} ${braxo_dos_pipeline} ${braxo_dos_settings} ${braxo_dos_driver})
target_include_directories(BRAXO PRIVATE src)
target_compile_definitions(BRAXO PRIVATE BRAXO_VERSION="${PROJECT_VERSION}")

# The zip: BRAXO.EXE, its READ.ME as DOS text, and the license.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/READ.ME
  COMMAND ${Python3_EXECUTABLE} -c "import sys; t = open(sys.argv[1], 'rb').read(); open(sys.argv[2], 'wb').write(t.replace(b'\\n', b'\\r\\n'))"
          ${CMAKE_SOURCE_DIR}/packaging/READ.ME ${CMAKE_BINARY_DIR}/READ.ME
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/READ.ME VERBATIM)
add_custom_target(dos_readme ALL DEPENDS ${CMAKE_BINARY_DIR}/READ.ME)
install(FILES ${CMAKE_BINARY_DIR}/BRAXO.EXE ${CMAKE_BINARY_DIR}/READ.ME ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME braxo-${PROJECT_VERSION}-dos)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
