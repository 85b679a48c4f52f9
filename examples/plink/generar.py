#!/usr/bin/env python3
"""Writes the example PLINK binary set (ejemplo.bed/.bim/.fam) and its cluster
file (estratos.txt): two strata of cases and controls, 40 variants with random
genotypes (20 on each of chromosomes 1 and 2, 15 kb apart), and one planted
pair: cases carry genotype BB at rs1007 together with AA at rs1023 far more
often than controls. A hard pair scan finds it in both strata. Run from this
directory: python3 generar.py"""
import random

random.seed(2024)
VARIANTES = 40
PAR = (7, 23)  # 1-based variant numbers of the planted pair
ESTRATOS = [("norte", 64, 70), ("sur", 52, 58)]  # name, cases, controls

individuos = []  # (fid, iid, sex, phenotype, stratum)
for nombre, casos, controles in ESTRATOS:
    for i in range(casos + controles):
        fen = 2 if i < casos else 1
        individuos.append((f"{nombre}{i // 4}", f"{nombre}_{i}", 1 + i % 2, fen, nombre))
# Two individuals without a phenotype and one without a stratum: the import
# leaves them out and says so in its log.
individuos.append(("x1", "sin_fenotipo_1", 1, -9, "norte"))
individuos.append(("x2", "sin_fenotipo_2", 2, 0, "sur"))
individuos.append(("x3", "sin_estrato", 1, 2, None))
random.shuffle(individuos)

# Two-bit .bed values: 0 AA, 2 AB, 3 BB, 1 missing (2 % of the calls).
def llamada():
    return 1 if random.random() < 0.02 else random.choice((0, 2, 3))

genotipos = [[llamada() for _ in individuos] for _ in range(VARIANTES)]
for j, ind in enumerate(individuos):
    if ind[3] == 2 and random.random() < 0.6:
        genotipos[PAR[0] - 1][j] = 3  # BB
        genotipos[PAR[1] - 1][j] = 0  # AA

with open("ejemplo.bed", "wb") as f:
    f.write(bytes([0x6C, 0x1B, 0x01]))
    for fila in genotipos:
        for b in range(0, len(fila), 4):
            byte = 0
            for i, g in enumerate(fila[b:b + 4]):
                byte |= g << (2 * i)
            f.write(bytes([byte]))
with open("ejemplo.bim", "w") as f:
    for v in range(1, VARIANTES + 1):
        f.write(f"{1 + (v - 1) // 20}\trs{1000 + v}\t0\t{(1 + (v - 1) % 20) * 15000}\tA\tB\n")
with open("ejemplo.fam", "w") as f:
    for fid, iid, sexo, fen, _ in individuos:
        f.write(f"{fid} {iid} 0 0 {sexo} {fen}\n")
with open("estratos.txt", "w") as f:
    for fid, iid, _, _, estrato in sorted(individuos, key=lambda x: (x[4] != "norte", x[1])):
        if estrato:
            f.write(f"{fid} {iid} {estrato}\n")
