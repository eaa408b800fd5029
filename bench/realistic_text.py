# SPDX-License-Identifier: Apache-2.0
"""Writes the comparison scripts' input: text that looks like real text.

English words in lines of mixed length, TAB indents and TABs inside lines,
about 8% blank lines (some in runs), about one line in ten ending with CR LF,
runs of spaces and trailing blanks here and there, and a few words such as
"Über" and "naïve". The same seed gives the same bytes, so every row of every
script reads the same text. --ascii writes the same text with those few words
spelt in ASCII, for the pure-ASCII row.

Usage: python3 bench/realistic_text.py OUT MEGABYTES [--ascii] [--seed N]
"""
import random
import sys

WORDS = (
    "the of and to a in is it you that he was for on are with as I his they be at one have this from or had by "
    "not word but what some we can out other were all there when up use your how said an each she which do "
    "their time if will way about many then them write would like so these her long make thing see him two has "
    "look more day could go come did number sound no most people my over know water than call first who may down "
    "side been now find any new work part take get place made live where after back little only round man year "
    "came show every good me give our under name very through just form sentence great think say help low line "
    "differ turn cause much mean before move right boy old too same tell does set three want air well also play "
    "small end put home read hand port large spell add even land here must big high such follow act why ask men "
    "change went light kind off need house picture try us again animal point mother world near build self earth "
    "return(x); int value = 42; // TODO: fix, see http://example.org/a?b=c"
).split()
# A word in a few hundred; the same count in the ASCII text, spelt in ASCII.
ACCENTED = [("Über", "Uber"), ("naïve", "naive"), ("café", "cafe"), ("résumé", "resume"), ("façade", "facade"),
            ("Zürich", "Zurich"), ("coöperate", "cooperate"), ("señor", "senor"), ("–", "-"), ("“quoted”", '"quoted"')]


def line(rng, ascii_only):
    r = rng.random()
    if r < 0.08:
        return ""  # blank
    if r < 0.12:
        length = rng.randint(60, 400)  # a paragraph on one line
    else:
        length = int(rng.triangular(1, 100, 45))
    parts = []
    if rng.random() < 0.2:
        parts.append("\t" * rng.randint(1, 3) if rng.random() < 0.7 else " " * rng.choice((2, 4, 8)))
    n = 0
    while n < length:
        if rng.random() < 0.004:
            word = ACCENTED[rng.randrange(len(ACCENTED))][1 if ascii_only else 0]
        else:
            word = rng.choice(WORDS)
        if rng.random() < 0.1:
            word = word.capitalize()
        sep = " "
        s = rng.random()
        if s < 0.03:
            sep = "\t"
        elif s < 0.06:
            sep = "  "
        elif s < 0.08:
            sep = ". "
        parts.append(word + sep)
        n += len(word) + len(sep)
    text = "".join(parts)
    return text if rng.random() < 0.15 else text.rstrip(" ")


def main():
    args = sys.argv[1:]
    ascii_only = "--ascii" in args
    seed = 28
    if "--seed" in args:
        seed = int(args[args.index("--seed") + 1])
    out, mb = args[0], float(args[1])
    size = int(mb * 1000 * 1000)
    rng = random.Random(seed)
    # A pool of distinct lines drawn from again and again: fast to write, and
    # still a text whose lines differ (sort and dedupe see few duplicates).
    pool = [line(rng, ascii_only) for _ in range(200_000)]
    ends = ["\r\n" if rng.random() < 0.1 else "\n" for _ in range(len(pool))]
    pick = random.Random(seed + 1)
    written = 0
    with open(out, "wb") as f:
        chunk = []
        while written < size:
            i = pick.randrange(len(pool))
            b = (pool[i] + ends[i]).encode()
            chunk.append(b)
            written += len(b)
            if len(chunk) >= 4096:
                f.write(b"".join(chunk))
                chunk = []
        f.write(b"".join(chunk))


main()
