# Board messages through the device socket handler's parser. The device link sources are compiled into
# the target itself so that the fuzzer's coverage reaches the parser.
find_package(Boost 1.74 REQUIRED)
get_target_property(devicelink_dir zintorel_devicelink SOURCE_DIR)
get_target_property(devicelink_sources zintorel_devicelink SOURCES)
list(TRANSFORM devicelink_sources PREPEND ${devicelink_dir}/)
zintorel_add_fuzzer(fuzz_device_message
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_device_message.cpp ${devicelink_sources}
  LIBS zintorel_common Boost::headers Threads::Threads
)
target_include_directories(fuzz_device_message PRIVATE ${devicelink_dir}/include ${devicelink_dir}/src)
