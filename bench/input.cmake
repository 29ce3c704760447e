# The input line: one key press against the length of the line already typed.
if(TARGET sovel_app)
    add_executable(input_bench ${CMAKE_CURRENT_LIST_DIR}/input_bench.cpp
        ${CMAKE_CURRENT_LIST_DIR}/qtbenchmain.cpp)
    target_link_libraries(input_bench PRIVATE sovel_app benchmark::benchmark)
endif()
