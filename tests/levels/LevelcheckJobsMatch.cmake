# Runs levelcheck over the same levels in one process and in worker processes and
# fails unless both print the same report and write the same table (the closing line,
# with the wall time and the job count, aside).
#   cmake -DLEVELCHECK=... -DLEVELS=... -DONLY=A-B -DJOBS=N -DOUT=dir -P LevelcheckJobsMatch.cmake
foreach(jobs 1 ${JOBS})
  execute_process(
    COMMAND ${LEVELCHECK} --levels ${LEVELS} --only ${ONLY} --jobs ${jobs} --table ${OUT}/table_${jobs}.md
    OUTPUT_VARIABLE report_${jobs} RESULT_VARIABLE status_${jobs})
  string(REGEX REPLACE "[^\n]* wall time with [^\n]*\n?$" "" report_${jobs} "${report_${jobs}}")
  file(READ ${OUT}/table_${jobs}.md table_${jobs})
endforeach()
if(NOT status_1 EQUAL status_${JOBS})
  message(FATAL_ERROR "exit status ${status_1} with one process, ${status_${JOBS}} with ${JOBS} jobs")
endif()
if(NOT report_1 STREQUAL report_${JOBS})
  message(FATAL_ERROR "reports differ:\n--- one process\n${report_1}\n--- ${JOBS} jobs\n${report_${JOBS}}")
endif()
if(NOT table_1 STREQUAL table_${JOBS})
  message(FATAL_ERROR "tables differ:\n--- one process\n${table_1}\n--- ${JOBS} jobs\n${table_${JOBS}}")
endif()
string(LENGTH "${report_1}" n)
message(STATUS "same report (${n} characters) from one process and from ${JOBS} jobs")
