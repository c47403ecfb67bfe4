# Common settings of every target of the program.

# Sources compiled together in one unit are included files to the compiler, which then takes a
# test's fixture in its file's anonymous namespace for one a header would share.
set(ZOV_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter -Winvalid-pch -Wno-subobject-linkage)

# Every test and benchmark program links the whole tree statically: the system's default linker
# spent most of a build that the compiler cache had made quick. The fastest one installed is taken
# (scripts/install-deps.sh installs mold); ZOV_LINKER names one, or "default" keeps the system's.
set(ZOV_LINKER "" CACHE STRING "Linker for -fuse-ld= (mold, lld, default); empty: the fastest found")
if(NOT ZOV_LINKER)
  include(CheckLinkerFlag)
  foreach(linker mold lld)
    check_linker_flag(CXX "-fuse-ld=${linker}" ZOV_LINKER_${linker})
    if(ZOV_LINKER_${linker})
      set(ZOV_LINKER_SCELTO ${linker})
      break()
    endif()
  endforeach()
elseif(NOT ZOV_LINKER STREQUAL "default")
  set(ZOV_LINKER_SCELTO ${ZOV_LINKER})
endif()
if(ZOV_LINKER_SCELTO)
  message(STATUS "Linker: ${ZOV_LINKER_SCELTO}")
  add_link_options(-fuse-ld=${ZOV_LINKER_SCELTO})
endif()

# Qt's headers are the heaviest part of every translation unit: precompile them once per target.
set(ZOV_PCH_HEADERS <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QDateTime>
                    <QtCore/QByteArray> <QtCore/QList> <QtCore/QHash> <QtCore/QMap> <functional>
                    <memory> <vector>)

# zov_settings(<target> [<precompiled header target>]): zov_pch unless another is named.
function(zov_settings target)
  set(pch zov_pch)
  if(ARGC GREATER 1)
    set(pch ${ARGV1})
  endif()
  target_compile_options(${target} PRIVATE ${ZOV_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
  # One precompiled header for the whole tree (and one for the tests): a copy per target costs
  # about 140 MB of disk each and the same compile time again.
  target_precompile_headers(${target} REUSE_FROM ${pch})
endfunction()

# zov_add_pch(<name> HEADERS <headers...> DEPS <targets...>)
# A target that owns a precompiled header other targets reuse (zov_settings); it must see the same
# compile options and Qt definitions as they do, which its DEPS give it.
function(zov_add_pch name)
  cmake_parse_arguments(ARG "" "" "HEADERS;DEPS" ${ARGN})
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${name}.cpp CONTENT "")
  add_library(${name} STATIC ${CMAKE_BINARY_DIR}/${name}.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_compile_options(${name} PRIVATE ${ZOV_WARNINGS})
  target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# The program's targets reuse this one.
zov_add_pch(zov_pch HEADERS ${ZOV_PCH_HEADERS} DEPS Qt6::Core)

# zov_add_library(<name> SOURCES <files...> DEPS <targets...> [A_PARTE <files...>])
# One static library per source folder; its dependencies are declared here and nowhere else.
# Its sources compile in units of ZOV_SORGENTI_PER_UNITA, in the order listed (see
# zov_unita_della_libreria); A_PARTE names the sources that compile alone, whose file-local names
# (anonymous namespace, static, macros) a neighbour in the list also defines.
function(zov_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;A_PARTE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  zov_settings(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES ZOV_A_PARTE "${ARG_A_PARTE}")
  # At the end of the folder's list, when every source has the properties the list gives it (a
  # deferred call reads its variables when it runs: the name goes in as text).
  cmake_language(EVAL CODE "cmake_language(DEFER CALL zov_unita_della_libreria [[${name}]])")
endfunction()

# Each source of a library parsed Qt's, the framework's and the database's headers again and
# loaded the precompiled header: that was most of its compile time. Sources compiled together
# share it. Larger units leave the two cores of a CI run fewer steps to share; 1 compiles every
# source alone (a developer's quicker rebuild of one file).
set(ZOV_SORGENTI_PER_UNITA 8 CACHE STRING "Library and test sources compiled together in one unit (1: each alone)")

# zov_sorgente_con_impostazioni_proprie(<source> <variable>): whether the source has a definition,
# an include or an option of its own, which a unit would give its neighbours.
function(zov_sorgente_con_impostazioni_proprie sorgente variabile)
  set(proprie OFF)
  foreach(proprieta INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
    get_source_file_property(valore ${sorgente} ${proprieta})
    if(valore)
      set(proprie ON)
    endif()
  endforeach()
  set(${variabile} ${proprie} PARENT_SCOPE)
endfunction()

# zov_unita_della_libreria(<target>): the library's sources, in their order, as units of
# ZOV_SORGENTI_PER_UNITA; a source named A_PARTE, or with settings of its own, compiles alone.
function(zov_unita_della_libreria target)
  if(ZOV_SORGENTI_PER_UNITA LESS_EQUAL 1)
    return()
  endif()
  get_target_property(sorgenti ${target} SOURCES)
  get_target_property(a_parte ${target} ZOV_A_PARTE)
  set(gruppo "")
  set(numero 0)
  foreach(sorgente IN LISTS sorgenti)
    if(NOT sorgente MATCHES "\\.cpp$" OR sorgente IN_LIST a_parte)
      continue()
    endif()
    zov_sorgente_con_impostazioni_proprie(${sorgente} proprie)
    if(proprie)
      continue()
    endif()
    list(APPEND gruppo ${sorgente})
    list(LENGTH gruppo quanti)
    if(quanti EQUAL ZOV_SORGENTI_PER_UNITA)
      math(EXPR numero "${numero} + 1")
      zov_unita_di_compilazione(${target} ${gruppo} NOME ${target}_unita_${numero})
      set(gruppo "")
    endif()
  endforeach()
  list(LENGTH gruppo quanti)
  if(quanti GREATER 1)
    math(EXPR numero "${numero} + 1")
    zov_unita_di_compilazione(${target} ${gruppo} NOME ${target}_unita_${numero})
  endif()
endfunction()

# Test and benchmark programs declare no Qt objects of their own (the fixtures that do are in the
# test support library): no meta-object step and no compile of its empty output per program.
function(zov_programma_senza_moc target)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# zov_unita_di_compilazione(<target> <sources...> [NOME <unit>]): one source, <unit>.cpp
# (<target>_unita.cpp unless named), including the given ones, named from the source root. CMake's
# own unity files name them by absolute path, so a clone in another folder (every CI run) missed
# ccache on each unit, the largest compiles of the build.
function(zov_unita_di_compilazione target)
  cmake_parse_arguments(ARG "" "NOME" "" ${ARGN})
  set(nome ${target}_unita)
  if(ARG_NOME)
    set(nome ${ARG_NOME})
  endif()
  set(righe "")
  foreach(sorgente IN LISTS ARG_UNPARSED_ARGUMENTS)
    cmake_path(ABSOLUTE_PATH sorgente BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE assoluto)
    file(RELATIVE_PATH relativo "${PROJECT_SOURCE_DIR}" "${assoluto}")
    string(APPEND righe "#include \"${relativo}\"\n")
  endforeach()
  set(unita "${CMAKE_CURRENT_BINARY_DIR}/${nome}.cpp")
  file(CONFIGURE OUTPUT "${unita}" CONTENT "${righe}")
  set_source_files_properties(${ARG_UNPARSED_ARGUMENTS} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE "${unita}")
endfunction()

# zov_add_test(<name> SOURCES <files...> DEPS <targets...> [LABELS <labels...>] [RESOURCE_LOCK <names...>]
#              [A_PARTE])
# A group of GoogleTest cases, run by CTest as the test <name>; it starts headless (offscreen
# platform). Tests naming the same resource lock never run at the same time. A_PARTE: the group's
# sources compile in its own target, apart from the folder's units (zov_unita_dei_test), when a
# neighbour's names would clash with theirs.
# The groups of one tests/ folder are linked into one program, zov_tests_<folder>: each program
# links the whole tree statically, so a program per group spent most of the build linking. CTest
# runs each group as a test of its own, in parallel, by naming the group's sources to the program.
function(zov_add_test name)
  cmake_parse_arguments(ARG "A_PARTE" "" "SOURCES;DEPS;LABELS;RESOURCE_LOCK" ${ARGN})
  # The group keeps a target of its own: its DEPS reach the folder's program through it, and a
  # setting the folder gives it after this call (a definition, an include) keeps its sources
  # compiling in it (zov_unita_dei_test).
  add_library(${name} OBJECT ${ARG_SOURCES})
  zov_settings(${name} zov_test_pch)
  zov_programma_senza_moc(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} zov_test_support GTest::gtest)
  zov_impostazioni_di_compilazione(${name} impostazioni)
  set_target_properties(${name} PROPERTIES ZOV_DEPS "${ARG_DEPS}" ZOV_IMPOSTAZIONI "${impostazioni}"
                                           ZOV_A_PARTE ${ARG_A_PARTE})

  zov_programma_di_test(programma)
  if(NOT TARGET ${programma})
    # The cases come from the groups' objects; the program's own source only gives it one.
    set(vuoto "${CMAKE_CURRENT_BINARY_DIR}/${programma}.cpp")
    file(CONFIGURE OUTPUT "${vuoto}" CONTENT "")
    add_executable(${programma} "${vuoto}")
    zov_programma_senza_moc(${programma})
    # At the end of the folder's list, when every group has the settings the list gives it (a
    # deferred call reads its variables when it runs: the name goes in as text).
    cmake_language(EVAL CODE "cmake_language(DEFER CALL zov_unita_dei_test [[${programma}]])")
  endif()
  target_link_libraries(${programma} PRIVATE ${name})
  set_property(TARGET ${programma} APPEND PROPERTY ZOV_GRUPPI ${name})

  # The program runs the cases written in these files (by their names, unique in a folder).
  set(nomi "")
  foreach(sorgente IN LISTS ARG_SOURCES)
    cmake_path(GET sorgente FILENAME nome)
    list(APPEND nomi "${nome}")
  endforeach()
  list(JOIN nomi "," nomi)
  add_test(NAME ${name} COMMAND ${programma} --gtest_brief=1 --zov_sorgenti=${nomi})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TZ=Europe/Rome"
    LABELS "${ARG_LABELS}")
  if(ARG_RESOURCE_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  endif()
endfunction()

# zov_impostazioni_di_compilazione(<target> <variable>): a digest of what the target's own
# settings give its sources' compile, to tell whether the folder's list added any.
function(zov_impostazioni_di_compilazione target variabile)
  set(impostazioni "")
  foreach(proprieta COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FEATURES INCLUDE_DIRECTORIES
                    LINK_LIBRARIES PRECOMPILE_HEADERS PRECOMPILE_HEADERS_REUSE_FROM COMPILE_FLAGS)
    get_target_property(valore ${target} ${proprieta})
    string(APPEND impostazioni "${proprieta}=${valore}\n")
  endforeach()
  string(SHA1 impostazioni "${impostazioni}")
  set(${variabile} ${impostazioni} PARENT_SCOPE)
endfunction()

# Each test source parsed GoogleTest, Qt and the fixtures again and loaded the precompiled header:
# a test folder spent most of its compile time there, a step per group. Its sources now compile
# in units of ZOV_SORGENTI_PER_UNITA, in the order the folder lists them, whatever group each
# belongs to: the group's cases still run by the name of the file they are written in.
# zov_unita_dei_test(<program>): the units of the folder's groups. A group named A_PARTE, or whose
# settings the folder changed after zov_add_test, or a source with settings of its own, compiles in
# its group's target; so does the whole folder with ZOV_SORGENTI_PER_UNITA at 1, a group's sources
# together. A source's file-local names (anonymous namespace, statics, a namespace it opens with
# "using namespace") reach the sources after it in its unit.
function(zov_unita_dei_test programma)
  get_target_property(gruppi ${programma} ZOV_GRUPPI)
  set(unita "")
  set(dipendenze "")
  set(numero 0)
  foreach(gruppo IN LISTS gruppi)
    get_target_property(sorgenti ${gruppo} SOURCES)
    list(FILTER sorgenti INCLUDE REGEX "\\.cpp$")
    zov_impostazioni_di_compilazione(${gruppo} adesso)
    get_target_property(prima ${gruppo} ZOV_IMPOSTAZIONI)
    get_target_property(a_parte ${gruppo} ZOV_A_PARTE)
    if(ZOV_SORGENTI_PER_UNITA LESS_EQUAL 1 OR a_parte OR NOT adesso STREQUAL prima)
      list(LENGTH sorgenti quanti)
      if(quanti GREATER 1)
        zov_unita_di_compilazione(${gruppo} ${sorgenti})
      endif()
      continue()
    endif()
    get_target_property(dipendenze_del_gruppo ${gruppo} ZOV_DEPS)
    foreach(sorgente IN LISTS sorgenti)
      zov_sorgente_con_impostazioni_proprie(${sorgente} proprie)
      if(proprie)
        continue()
      endif()
      list(APPEND unita ${sorgente})
      list(APPEND dipendenze ${dipendenze_del_gruppo})
      list(LENGTH unita quanti)
      if(quanti EQUAL ZOV_SORGENTI_PER_UNITA)
        math(EXPR numero "${numero} + 1")
        zov_unita_di_test(${programma}_unita_${numero} ${programma} "${unita}" "${dipendenze}")
        set(unita "")
        set(dipendenze "")
      endif()
    endforeach()
  endforeach()
  # A source left alone compiles in its group's target.
  list(LENGTH unita quanti)
  if(quanti GREATER 1)
    math(EXPR numero "${numero} + 1")
    zov_unita_di_test(${programma}_unita_${numero} ${programma} "${unita}" "${dipendenze}")
  endif()
endfunction()

# zov_unita_di_test(<unit> <program> <sources> <deps>): a target compiling the sources as one unit
# with what their groups see (the tree libraries differ only in the Qt modules they bring), linked
# into the program.
function(zov_unita_di_test unita programma sorgenti dipendenze)
  add_library(${unita} OBJECT)
  zov_unita_di_compilazione(${unita} ${sorgenti} NOME ${unita})
  zov_settings(${unita} zov_test_pch)
  zov_programma_senza_moc(${unita})
  list(REMOVE_DUPLICATES dipendenze)
  target_link_libraries(${unita} PUBLIC ${dipendenze} zov_test_support GTest::gtest)
  target_link_libraries(${programma} PRIVATE ${unita})
endfunction()

# zov_programma_di_test(<variable>): the name of the test program of the current tests/ folder.
function(zov_programma_di_test variabile)
  cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME cartella)
  set(${variabile} zov_tests_${cartella} PARENT_SCOPE)
endfunction()

# zov_add_bench(<name> SOURCES <files...> DEPS <targets...>)
function(zov_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zov_settings(${name})
  zov_programma_senza_moc(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
