# QML and JavaScript in a resource file are compiled when the program is
# built, not at a new user's first start (which took 50-90 ms longer to
# load its documents on a 2-core machine).
find_package(Qt5QuickCompiler REQUIRED)

function(strovane_qml_resources target qrc)
    qtquick_compiler_add_resources(compiled ${qrc})
    target_sources(${target} PRIVATE ${compiled})
endfunction()
