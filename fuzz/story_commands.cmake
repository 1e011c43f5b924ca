# The story and the reader's commands together, through the presenter and the
# command interpreter. Include after story_fuzzing is defined: the presenter and
# the commands are built again here with coverage instrumentation, so that the
# fuzzer sees the paths taken inside them.
set(storyCommandsLibraries story_fuzzing)
foreach(library presentation commands)
    get_target_property(librarySourceDir ${library} SOURCE_DIR)
    get_target_property(librarySources ${library} SOURCES)
    list(TRANSFORM librarySources PREPEND ${librarySourceDir}/)
    add_library(${library}_fuzzing STATIC ${librarySources})
    target_include_directories(${library}_fuzzing PUBLIC ${librarySourceDir})
    target_compile_options(${library}_fuzzing PRIVATE -fsanitize=fuzzer-no-link)
    target_link_libraries(${library}_fuzzing PUBLIC ${storyCommandsLibraries})
    list(PREPEND storyCommandsLibraries ${library}_fuzzing)
endforeach()

add_executable(story_commands_fuzz ${CMAKE_CURRENT_LIST_DIR}/story_commands_fuzz.cpp)
target_include_directories(story_commands_fuzz PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_options(story_commands_fuzz PRIVATE -fsanitize=fuzzer)
target_link_options(story_commands_fuzz PRIVATE -fsanitize=fuzzer)
target_link_libraries(story_commands_fuzz PRIVATE commands_fuzzing)
