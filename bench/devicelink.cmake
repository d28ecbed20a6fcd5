# Device link throughput: boards on loopback sending readings while commands go out round-robin.
add_executable(devicelink_benchmark ${CMAKE_CURRENT_LIST_DIR}/devicelink/DeviceLinkBenchmark.cpp)
target_link_libraries(devicelink_benchmark PRIVATE zintorel_devicelink zintorel_devicelink_testing)

# Connections that never finish their upgrade request, against a server under a session's descriptor limits.
add_executable(devicelink_idle_benchmark ${CMAKE_CURRENT_LIST_DIR}/devicelink/IdleConnectionsBenchmark.cpp)
target_link_libraries(devicelink_idle_benchmark PRIVATE zintorel_devicelink zintorel_devicelink_testing)

# Boards that connect at once, from a thread each, against a server under a descriptor limit of 4,096.
add_executable(devicelink_burst_benchmark ${CMAKE_CURRENT_LIST_DIR}/devicelink/BoardBurstBenchmark.cpp)
target_link_libraries(devicelink_burst_benchmark PRIVATE zintorel_devicelink zintorel_devicelink_testing)
