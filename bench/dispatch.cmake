# Page calls through the call dispatcher: the reads of one 100 ms page poll, from 1 and from 8 threads.
if(TARGET zintorel_app AND benchmark_FOUND)
  find_package(fmt REQUIRED)
  add_executable(zintorel_bench_dispatch ${CMAKE_CURRENT_LIST_DIR}/dispatch/DispatchBenchmark.cpp)
  target_link_libraries(zintorel_bench_dispatch PRIVATE zintorel_app benchmark::benchmark fmt::fmt)
endif()
