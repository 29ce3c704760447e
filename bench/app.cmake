# The output pane: one typed character (append and immediate repaint) on short and long panes.
if(TARGET sovel_app)
    add_executable(app_bench ${CMAKE_CURRENT_LIST_DIR}/app_bench.cpp
        ${CMAKE_CURRENT_LIST_DIR}/qtbenchmain.cpp)
    target_link_libraries(app_bench PRIVATE sovel_app benchmark::benchmark)
endif()
