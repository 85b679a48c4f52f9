#!/usr/bin/env python3
"""Writes the demo study set: 60 variables, 2 studies, 100 cases, 100
controls and 100 filter controls per study. Variables 12 and 37 carry a
planted association: genotype groups (1, 3) together are much more frequent
in the cases. Run once; the files are kept with the demo."""
import random

random.seed(20240601)
VARIABLES, INDIVIDUOS, ESTUDIOS = 60, 100, 2
A, B = 12, 37  # the planted pair


def individuo():
    # Mostly groups 1..3, a few missing genotypes (0).
    return [random.choice("1231231230") if random.random() < 0.5 else random.choice("123") for _ in range(VARIABLES)]


def grupo(casos):
    filas = []
    for _ in range(INDIVIDUOS):
        g = individuo()
        if casos and random.random() < 0.35:
            g[A - 1], g[B - 1] = "1", "3"
        filas.append(g)
    # One line per variable, one character per individual.
    return "".join("".join(f[v] for f in filas) + "\n" for v in range(VARIABLES))


for s in range(1, ESTUDIOS + 1):
    for letra, casos in (("F", True), ("C", False), ("CF", False)):
        with open(f"entrada/{letra}{s}.txt", "w") as f:
            f.write(grupo(casos))
