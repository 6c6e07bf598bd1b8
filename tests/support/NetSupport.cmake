# A web server on loopback and the flags of a test browser. Also taken in by the benchmarks when the
# tests are not built.
add_library(gobbleroo_test_support_net STATIC ${CMAKE_CURRENT_LIST_DIR}/LoopbackServer.cpp
                                              ${CMAKE_CURRENT_LIST_DIR}/BrowserFlags.cpp)
target_include_directories(gobbleroo_test_support_net PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(gobbleroo_test_support_net PUBLIC Qt6::Core Qt6::Network)
