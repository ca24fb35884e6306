#!/usr/bin/env python3
"""loop-cycles.py OBJ SYMBOL_REGEX [--all] [--body] [--m32] [--mca-args ...]

Disassembles the function with the most instructions whose demangled name matches SYMBOL_REGEX
(Python re.search), finds its innermost loops (backward jumps), and runs llvm-mca (-mcpu=znver3,
the newest model LLVM 14 has) on the largest (or on every one with --all). Prints, per loop: instruction count, the
simulated cycles per iteration and the block reciprocal throughput (RThroughput). When the
cycles per iteration are far above RThroughput, the loop is bound by dependency chains
(latency), not by execution ports -- in the model. The model is an older core than the
x86-64 hosts we measure on, whose larger out-of-order window can hide such chains: compare the
loop's vector operations per measured cycle (time per iteration x clock) with what the host
sustains before trusting it. A guide for where to look; the benchmarks are the judge. Needs
llvm-mca (Debian package llvm).
    --all: every innermost loop (the hot one is not always the largest).
    --m32: a 32-bit object (the DLL's).
    --body: the whole function as one block (a step function called once per step).
"""
import re, subprocess, sys, tempfile

args = sys.argv[1:]
extra = []
if '--mca-args' in args:
    i = args.index('--mca-args'); extra = args[i + 1:]; args = args[:i]
show_all = '--all' in args; whole = '--body' in args; m32 = '--m32' in args
args = [a for a in args if not a.startswith('--')]
obj, sub = args[0], args[1]
dump = subprocess.run(['objdump', '-d', '--no-show-raw-insn', '-C', obj], capture_output=True,
                      text=True).stdout.splitlines()
funcs, cur = {}, None
for line in dump:
    m = re.match(r'^([0-9a-f]+) <(.*)>:$', line)
    if m:
        cur = m.group(2); funcs[cur] = []; continue
    m = re.match(r'^\s*([0-9a-f]+):\t(.*)$', line)
    if m and cur is not None:
        funcs[cur].append((int(m.group(1), 16), m.group(2).split('#')[0].strip()))
names = [n for n in funcs if re.search(sub, n)]
if not names:
    sys.exit('no function matches')
if len(names) > 1:
    for n in names:
        print('  matches:', n[:200])
name = sorted(names, key=lambda n: -len(funcs[n]))[0]
ins = funcs[name]
print('function:', name[:160], f'({len(ins)} instructions)')
loops = []
for i, (addr, text) in enumerate(ins):
    m = re.match(r'^j\w+\s+([0-9a-f]+)\b', text)
    if m:
        tgt = int(m.group(1), 16)
        if tgt <= addr:
            body = [t for a, t in ins if tgt <= a <= addr]
            loops.append((tgt, addr, body))
# Innermost loops only: no other loop lies inside.
loops = [l for l in loops if not any(o is not l and l[0] <= o[0] and o[1] <= l[1] for o in loops)]
loops.sort(key=lambda l: -len(l[2]))
if whole:  # the whole function as one block: for a step the compiler keeps out of line
    loops = [(ins[0][0], ins[-1][0], [t for a, t in ins if not t.startswith('ret')])]
for tgt, end, body in (loops if show_all else loops[:1]):
    clean = []
    for t in body:
        if re.match(r'^j\w+', t) or t.startswith('nop') or t.startswith('data16') or t.startswith('cs nop'):
            continue
        t = re.sub(r'0x0\(%rip\)', 'ctab(%rip)', t)
        t = re.sub(r'\s<[^>]*>', '', t)
        clean.append(t)
    with tempfile.NamedTemporaryFile('w', suffix='.s', delete=False) as f:
        if m32:
            f.write('.code32\n')
        f.write('\n'.join(clean) + '\n')
        path = f.name
    cmd = ['llvm-mca', '-mcpu=znver3', '-iterations=300'] + (['-mtriple=i686-unknown-linux-gnu'] if m32 else []) + extra + [path]
    out = subprocess.run(cmd, capture_output=True, text=True)
    txt = out.stdout + out.stderr
    cyc = re.search(r'Total Cycles:\s+(\d+)', txt); rt = re.search(r'Block RThroughput:\s+([\d.]+)', txt)
    print(f'loop {tgt:x}..{end:x}: {len(clean)} instructions, '
          f'{int(cyc.group(1)) / 300:.1f} cycles/iteration (MCA), RThroughput {rt.group(1) if rt else "?"}, asm in {path}'
          if cyc else txt[:2000])
    if extra:
        print(txt)
