# Page calls through the call dispatcher: the reads of one 100 ms page poll, from 1 and from 8 threads.
find_package(fmt REQUIRED)
add_executable(dispatch_benchmark ${CMAKE_CURRENT_LIST_DIR}/dispatch/DispatchBenchmark.cpp)
target_link_libraries(dispatch_benchmark PRIVATE zintorel_app benchmark::benchmark fmt::fmt)
