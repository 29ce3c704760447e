# "Did you mean" on the bundled dictionary and frequency list (built with SOVEL_CONTENT): the
# index's build, and the time per miss cold and warm.
if(TARGET sovel_dictionary)
    add_executable(spelling_bench ${CMAKE_CURRENT_LIST_DIR}/spelling_bench.cpp)
    target_link_libraries(spelling_bench PRIVATE sovel_dictionary benchmark::benchmark)
    target_compile_definitions(spelling_bench PRIVATE
        SOVEL_BUILT_DICTIONARY="${CMAKE_BINARY_DIR}/content/data2.txt"
        SOVEL_BUILT_FREQUENCY="${CMAKE_BINARY_DIR}/data/soveldata/word-frequency.txt")
endif()
