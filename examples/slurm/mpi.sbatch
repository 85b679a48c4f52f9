#!/bin/bash
# The run in DIR as one MPI job, its workers dealt to the job's tasks:
#   sbatch --nodes=4 --ntasks-per-node=1 mpi.sbatch DIR
# One task per node takes the node's processors for its workers. MPI is
# started through PMIx by srun; the checkpoint is DIR/trvx.ckpt, so the same
# job submitted again runs only the workers not yet finished. trvx-mpi comes
# from PATH.
#SBATCH --job-name=trvx-mpi
#SBATCH --cpus-per-task=16
#SBATCH --time=12:00:00
set -euo pipefail
dir=${1:?usage: sbatch mpi.sbatch DIR}
cd "$dir"
exec srun --mpi=pmix trvx-mpi --checkpoint trvx.ckpt
