# The project's warnings, all errors; for the main build and the host tools' own.
# Designated initializers leave defaulted members out on purpose.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Werror -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 at -O3 reports false -Wrestrict overlaps inside std::string.
  add_compile_options(-Wno-restrict)
endif()
