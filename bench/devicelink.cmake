# Device link throughput: boards on loopback sending readings while commands go out round-robin.
add_executable(devicelink_benchmark ${CMAKE_CURRENT_LIST_DIR}/devicelink/DeviceLinkBenchmark.cpp)
target_link_libraries(devicelink_benchmark PRIVATE zintorel_devicelink)
