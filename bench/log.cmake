# The cost of flushing each log line to disk against the time a reply takes to type.
add_executable(log_bench ${CMAKE_CURRENT_LIST_DIR}/log_bench.cpp)
target_link_libraries(log_bench PRIVATE sovel_datafiles benchmark::benchmark)
target_compile_definitions(log_bench PRIVATE
    SOVEL_PHRASE_SOURCE="${PROJECT_SOURCE_DIR}/content/phrases/data.txt")
