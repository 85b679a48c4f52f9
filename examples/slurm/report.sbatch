#!/bin/bash
# The report of the run in DIR once its parts have ended:
#   sbatch --dependency=afterok:JOB report.sbatch DIR
# JOB is the array job of parts.sbatch (or the job of mpi.sbatch). A
# dependency on an array is never met once one of its tasks was cancelled or
# failed: give the resubmitted tasks a report job of their own. The report
# refuses (status 1) while any part is missing or unfinished. trvx comes
# from PATH.
#SBATCH --job-name=trvx-report
#SBATCH --cpus-per-task=1
#SBATCH --time=1:00:00
set -euo pipefail
dir=${1:?usage: sbatch --dependency=afterok:JOB report.sbatch DIR}
cd "$dir"
exec trvx report .
