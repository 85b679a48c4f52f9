#!/bin/bash
# One part of a run split into N parts, as a job array:
#   sbatch --array=1-N parts.sbatch DIR N
# Task K runs part K of N of the run in DIR (the directory of its
# DatosEntrada.txt) and records its finished workers in DIR/trvx.ckpt, so
# that a part resubmitted alone (sbatch --array=K parts.sbatch DIR N) runs
# only the workers it had not finished. N is an argument because a task
# resubmitted alone has SLURM_ARRAY_TASK_COUNT=1. trvx comes from PATH.
#SBATCH --job-name=trvx-part
#SBATCH --cpus-per-task=16
#SBATCH --time=12:00:00
set -euo pipefail
dir=${1:?usage: sbatch --array=1-N parts.sbatch DIR N}
n=${2:?usage: sbatch --array=1-N parts.sbatch DIR N}
cd "$dir"
# No more workers at once than the processors the task asked for.
exec trvx --part "$SLURM_ARRAY_TASK_ID/$n" --checkpoint trvx.ckpt ${SLURM_CPUS_PER_TASK:+--max-workers "$SLURM_CPUS_PER_TASK"}
