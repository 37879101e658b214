# find_package(kvarn) from an installed tree: the kvarn command (kvarn::kvarn), the runtime
# library with its headers (kvarn::runtime) and add_basic_program.
include(CMakeFindDependencyMacro)
find_dependency(Threads)
find_dependency(X11)
set(OpenGL_GL_PREFERENCE LEGACY)
find_dependency(OpenGL)
find_dependency(GLUT)
find_dependency(GLEW)
include("${CMAKE_CURRENT_LIST_DIR}/kvarn_targets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/basic_program.cmake")
