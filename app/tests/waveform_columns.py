"""The columns of a numeric output file's first "Waveform Values" table, by
upper-cased name: what the end-to-end shell tests compare."""


def columns(path):
    lines = open(path).read().splitlines()
    start = lines.index("Waveform Values") + 3
    names = lines[start - 1].split()
    rows = []
    for line in lines[start:]:
        fields = line.split()
        if len(fields) != len(names):
            break
        rows.append([float(f) for f in fields])
    return {name.upper(): [r[i] for r in rows] for i, name in enumerate(names)}
