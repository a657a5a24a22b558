# Compiler policy for every target of the project, in one place.
add_library(ostrel_common INTERFACE)
target_compile_features(ostrel_common INTERFACE cxx_std_20)
target_compile_options(ostrel_common INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_compile_definitions(ostrel_common INTERFACE QT_NO_FOREACH)
target_include_directories(ostrel_common INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
