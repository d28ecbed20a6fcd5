# The circuit file codec: arbitrary bytes are read as a circuit file, and records made from arbitrary bytes
# are written and read back. The codec's sources are compiled into the target so that the fuzzer sees
# their coverage.
find_package(nlohmann_json 3 REQUIRED)
file(GLOB circuit_file_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../app/circuitfile/src/*.cpp)
zintorel_add_fuzzer(fuzz_circuit_file
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_circuit_file.cpp ${circuit_file_sources}
  LIBS zintorel_common nlohmann_json::nlohmann_json
)
target_include_directories(fuzz_circuit_file PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../app/circuitfile/include)
