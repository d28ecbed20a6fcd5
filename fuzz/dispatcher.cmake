# The dispatcher's decoding of a page call's arguments: arbitrary bytes as the argument text of a bound
# method. The dispatcher's and the circuit file codec's sources are compiled into the target so that the
# fuzzer sees their coverage; the rest of the back end comes from its library.
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)
get_target_property(app_dir zintorel_app SOURCE_DIR)
get_target_property(circuitfile_dir zintorel_circuitfile SOURCE_DIR)
file(GLOB dispatch_circuit_file_sources CONFIGURE_DEPENDS ${circuitfile_dir}/src/*.cpp)
zintorel_add_fuzzer(fuzz_dispatch_arguments
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_dispatch_arguments.cpp ${app_dir}/src/Dispatcher.cpp ${dispatch_circuit_file_sources}
  LIBS zintorel_app nlohmann_json::nlohmann_json fmt::fmt
)
