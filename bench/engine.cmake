# Engine speed: a chain of NOT gates and a ripple-carry adder, built and flipped through the engine's
# interface. Run build/<dir>/bench/engine_benchmark (release preset) for the figures.
add_executable(engine_benchmark ${CMAKE_CURRENT_LIST_DIR}/engine/EngineBenchmark.cpp)
target_link_libraries(engine_benchmark PRIVATE zintorel_engine)
