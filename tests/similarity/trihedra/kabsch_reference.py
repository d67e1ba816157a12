#!/usr/bin/python3
"""Reference motions for the list-matching tests: the synthetic body's
trihedron origins (the same construction as SyntheticBody.h), moved by the
tests' two motions, and the Kabsch / orthogonal Procrustes solution that
numpy finds from the two point sets alone. Prints the constants pasted into
KabschReference.h. Needs python3-numpy."""
import numpy as np


def body_origins():
    pts = []
    profile = [(0, 0), (5, 0), (5, 1), (2, 1), (2, 3), (0, 3)]
    pts += [(x, y, 0.0) for x, y in profile]
    pts += [(x, y, z) for x in (7.0, 9.0) for y in (0.0, 1.0) for z in (0.0, 3.0)]
    c, r = np.array([2.0, -4.0, 2.0]), 1.5
    for k in range(8):
        th = np.radians(45.0 * k + 10.0)
        pts.append(tuple(c + r * np.array([np.cos(th), np.sin(th), 0.0])))
    return np.array(pts, dtype=float)


def rotation(angle, axis):
    a = np.asarray(axis, float) / np.linalg.norm(axis)
    k = np.array([[0, -a[2], a[1]], [a[2], 0, -a[0]], [-a[1], a[0], 0]])
    return np.eye(3) + np.sin(angle) * k + (1 - np.cos(angle)) * (k @ k)


def direct_motion(p):
    # Rotation of 0.7 rad about the line through (1, -1, 0.5) along (1, 2, 2),
    # then the translation by (3, -2, 5).
    R = rotation(0.7, (1, 2, 2))
    c = np.array([1.0, -1.0, 0.5])
    return (R @ (p - c).T).T + c + np.array([3.0, -2.0, 5.0])


def indirect_motion(p):
    # The direct motion, then the mirror in the plane through (1, 1, 1)
    # normal to (1, -1, 2).
    n = np.array([1.0, -1.0, 2.0]) / np.sqrt(6.0)
    q = direct_motion(p)
    return q - 2.0 * np.outer((q - np.array([1.0, 1.0, 1.0])) @ n, n)


def procrustes(P, Q, proper):
    pm, qm = P.mean(axis=0), Q.mean(axis=0)
    U, _, Vt = np.linalg.svd((P - pm).T @ (Q - qm))
    d = np.sign(np.linalg.det(Vt.T @ U.T)) if proper else 1.0
    R = Vt.T @ np.diag([1.0, 1.0, d]) @ U.T
    return R, qm - R @ pm


P = body_origins()
for name, motion, proper in (("kDirect", direct_motion, True), ("kIndirect", indirect_motion, False)):
    R, t = procrustes(P, motion(P), proper)
    coef = list(R[:, 0]) + list(R[:, 1]) + list(R[:, 2]) + list(t)
    print("const double %s[12] = {%s};" % (name, ", ".join("%.17g" % v for v in coef)))
