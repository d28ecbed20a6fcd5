# Engine speed and size: a chain of NOT gates (up to a million, with build time and peak memory per
# gate), a ripple-carry adder and NAND rings that never settle (the flip that starts the oscillation
# and the resident memory after six), built and flipped through the engine's interface, on the indexed
# engine and on the plain-list reference engine side by side. Run
# build/<dir>/bench/engine_benchmark (release preset) for the figures; --plain-max-chain N lets the
# reference engine run longer chains too (it is quadratic).
add_executable(engine_benchmark ${CMAKE_CURRENT_LIST_DIR}/engine/EngineBenchmark.cpp)
target_link_libraries(engine_benchmark PRIVATE zintorel_engine zintorel_engine_reference)
