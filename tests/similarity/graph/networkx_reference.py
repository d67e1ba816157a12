#!/usr/bin/python3
"""Reference instances for the sub-graph search tests: a fixed table of small
random valued graphs and patterns, with every mapping networkx's GraphMatcher
finds, in the induced form and in the monomorphism form. Node and link values
must match. Prints one block per case; the test reads them. Needs
python3-networkx."""
import random

import networkx as nx
from networkx.algorithms import isomorphism as iso


def random_graph(rng, n, p, node_values, link_values):
    g = nx.Graph()
    for i in range(n):
        g.add_node(i, v=rng.randrange(node_values))
    for i in range(n):
        for j in range(i + 1, n):
            if rng.random() < p:
                g.add_edge(i, j, v=rng.randrange(link_values))
    return g


def pattern_from(rng, target, k):
    """A connected piece of the target, renumbered, sometimes thinned."""
    start = rng.randrange(target.number_of_nodes())
    picked = [start]
    while len(picked) < k:
        frontier = sorted({m for n in picked for m in target.neighbors(n)} - set(picked))
        if not frontier:
            frontier = sorted(set(target.nodes) - set(picked))
        picked.append(rng.choice(frontier))
    order = picked[:]
    rng.shuffle(order)
    index = {n: i for i, n in enumerate(order)}
    g = nx.Graph()
    for n in order:
        g.add_node(index[n], v=target.nodes[n]["v"])
    for a, b, d in target.subgraph(picked).edges(data=True):
        if rng.random() < 0.85:
            g.add_edge(index[a], index[b], v=d["v"])
    return g


def emit(name, g):
    n = g.number_of_nodes()
    print(name, n, *[g.nodes[i]["v"] for i in range(n)])
    edges = sorted(g.edges(data=True))
    flat = []
    for a, b, d in edges:
        flat += [a, b, d["v"]]
    print(name + "_links", len(edges), *flat)


def mappings(target, pattern, induced):
    gm = iso.GraphMatcher(target, pattern,
                          node_match=lambda a, b: a["v"] == b["v"],
                          edge_match=lambda a, b: a["v"] == b["v"])
    it = gm.subgraph_isomorphisms_iter() if induced else gm.subgraph_monomorphisms_iter()
    out = []
    for m in it:
        inv = {p: t for t, p in m.items()}
        out.append([inv[i] for i in range(pattern.number_of_nodes())])
    return sorted(out)


def main():
    rng = random.Random(20261227)
    cases = 0
    while cases < 60:
        n = rng.randrange(5, 10)
        target = random_graph(rng, n, rng.choice([0.3, 0.45, 0.6]), rng.choice([1, 2, 3]), rng.choice([1, 2]))
        k = rng.randrange(2, min(5, n))
        if rng.random() < 0.7:
            pattern = pattern_from(rng, target, k)
        else:
            pattern = random_graph(rng, k, 0.6, 2, 2)
        print("case", cases)
        emit("target", target)
        emit("pattern", pattern)
        for form, induced in (("induced", True), ("mono", False)):
            found = mappings(target, pattern, induced)
            print(form, len(found))
            for m in found:
                print(*m)
        print("end")
        cases += 1


if __name__ == "__main__":
    main()
