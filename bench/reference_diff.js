// Times the reference JavaScript character diff (the pinned npm development
// dependency, used as a black box) on two UTF-8 files, the way bench_chardiff
// times ours: a 2-second limit, line mode, then semantic clean-up.
// Usage: node reference_diff.js FILE1 FILE2 WARMUP RUNS
// Prints one JSON line: {"medianMs": ..., "pieces": ...}.
'use strict';
const fs = require('fs');
const reference = require('diff-match-patch');

const Differ = typeof reference === 'function' ? reference : reference.diff_match_patch;
const [file1, file2, warmup, runs] = process.argv.slice(2);
const text1 = fs.readFileSync(file1, 'utf8');
const text2 = fs.readFileSync(file2, 'utf8');

const differ = new Differ();
differ.Diff_Timeout = 2;
let pieces = 0;
const once = () => {
  const diffs = differ.diff_main(text1, text2, true);
  differ.diff_cleanupSemantic(diffs);
  pieces = diffs.length;
};
for (let i = 0; i < Number(warmup); ++i) once();
const times = [];
for (let i = 0; i < Number(runs); ++i) {
  const start = process.hrtime.bigint();
  once();
  times.push(Number(process.hrtime.bigint() - start) / 1e6);
}
times.sort((a, b) => a - b);
console.log(JSON.stringify({ medianMs: times[Math.floor(times.length / 2)], pieces }));
