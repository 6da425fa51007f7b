#!/usr/bin/env bash
# Measures over-masking of quistor's log on long real streams: the MariaDB
# server's own test suite (Debian package mariadb-test-data, not installed by
# setup.sh: `apt-get install -y mariadb-test-data`).
#
#   scripts/measure-stdin-masking.sh [QUISTOR] [TEST_DIR] [JOBS]
#
# QUISTOR defaults to build/release/handler/quistor (scripts/build.sh release
# quistor), TEST_DIR to /usr/share/mysql/mysql-test, JOBS to 4. Each .test and
# .inc file becomes one stream on quistor's standard input: its SQL
# statements (mysqltest commands left out: conditions of `if`/`while` over
# their lines, the text of `perl`, `write_file` and `append_file` up to its
# terminator, `let` values quoted over lines; `eval`/`evalp`/`query`/`send`
# kept, the statements of `delimiter` blocks too; a statement ends at the
# delimiter outside its quotes), each followed by ';'. The stream is
# cut as quistor cuts it (at each ';' outside apostrophes) and each piece is
# paired with its "recv sql: " line. A piece is over-masked when a line of it
# shows "***" while no statement it is part of holds a secret word
# (PASSWORD, IDENTIFIED, CHALLENGE_RESPONSE, AUTHENTICATION_STRING,
# CONNECTION, SST_AUTH, the whole words PREPARE and EXECUTE, the account
# table names user, global_priv, servers and slave_master_info as whole words,
# a hexadecimal literal spelling one, or a credential URL), letter case aside.
#
# Prints the totals and the files with the most over-masked pieces; with
# MEASURE_SAMPLES=N also N over-masked pieces (text and logged line).
set -euo pipefail
cd "$(dirname "$0")/.."
quistor=$(realpath "${1:-build/release/handler/quistor}")
tests=${2:-/usr/share/mysql/mysql-test}
jobs=${3:-4}
[ -x "$quistor" ] || { echo "no quistor at $quistor (scripts/build.sh release quistor)" >&2; exit 2; }
[ -d "$tests" ] || { echo "no $tests (apt-get install -y mariadb-test-data)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/one.py" <<'PY'
import itertools, os, re, subprocess, sys, tempfile

SECRET = re.compile(
    rb"password|identified|challenge_response|authentication_string|connection|sst_auth"
    rb"|\bprepare\b|\bexecute\b|\buser\b|\bglobal_priv\b|\bservers\b|\bslave_master_info\b"
    rb"|://[^/@\s'\"]*:[^@\s'\"]*@", re.I)
HEX = re.compile(rb"x'([0-9a-f]*)'|0x([0-9a-f]+)", re.I)
COMMANDS = set(b"""let echo source if while error disable_warnings enable_warnings disable_query_log
enable_query_log disable_result_log enable_result_log connect connection disconnect sleep real_sleep
inc dec exec execw exec_in_background replace_result replace_column replace_regex remove_file
write_file append_file cat_file copy_file move_file file_exists mkdir rmdir list_files
list_files_write_file list_files_append_file sorted_result partially_sorted_result vertical_results
horizontal_results die exit skip end_timer start_timer reap send_eval send_quit shutdown_server
wait_for_slave_to_stop sync_slave_with_master sync_with_master save_master_pos require result
system ping change_user character_set disable_abort_on_error enable_abort_on_error
disable_connect_log enable_connect_log disable_info enable_info disable_metadata enable_metadata
disable_ps_protocol enable_ps_protocol disable_reconnect enable_reconnect disable_result_log
enable_result_log disable_session_track_info enable_session_track_info disable_parsing
enable_parsing disable_ps2_protocol enable_ps2_protocol disable_view_protocol enable_view_protocol
disable_cursor_protocol enable_cursor_protocol disable_service_connection enable_service_connection
lowercase_result query_attributes query_get_value result_format chmod diff_files
output perl send_shutdown dirty_close query_horizontal query_vertical debug_sync_timeout
assert expr reset_connection source_if_exists disable_prepare_warnings enable_prepare_warnings
""".split())
KEEP = {b"eval": 4, b"evalp": 5, b"query": 5, b"send": 4}

def delimiter_at(text, delim):
    """Where the delimiter first stands in `text` outside its quotes, or -1."""
    quote, i = None, 0
    while i < len(text):
        c = text[i:i + 1]
        if quote and c == b"\\" and quote != b"`":
            i += 1
        elif quote and c == quote:
            quote = None
        elif not quote and c in (b"'", b'"', b"`"):
            quote = c
        elif not quote and text.startswith(delim, i):
            return i
        i += 1
    return -1

def quoted_ends(text, delim):
    """Whether `text` ends with the delimiter outside its quotes."""
    at = delimiter_at(text, delim)
    return at >= 0 and at + len(delim) == len(text.rstrip())

# Commands whose text up to a terminator line (EOF unless given) is a
# file's or a Perl script's, not SQL.
BLOCKS = {b"perl": 1, b"write_file": 2, b"append_file": 2}

def past_block(lines, i, word, command, delim):
    """The line after the terminator of the block `command` opens at line i."""
    args = command[len(word):].strip()
    if delim and args.endswith(delim):
        args = args[: -len(delim)].strip()
    args = args.split()
    end = args[BLOCKS[word] - 1] if len(args) >= BLOCKS[word] else b"EOF"
    while i < len(lines) and lines[i].strip() != end:
        i += 1
    return i + 1

def statements(data):
    out, delim, buf, i = [], b";", b"", 0
    lines = data.split(b"\n")
    while i < len(lines):
        line = lines[i]; i += 1
        s = line.strip()
        if not buf:
            if not s or s.startswith(b"#"):
                continue
            if s.startswith(b"--"):
                word = s[2:].split(None, 1)
                if word and word[0].lower() == b"delimiter" and len(word) > 1:
                    delim = word[1].strip()
                    continue
                if word and word[0].lower() in BLOCKS:
                    i = past_block(lines, i, word[0].lower(), s[2:], b"")
                    continue
                if word and word[0].lower() in KEEP:
                    out.append(s[2:].split(None, 1)[1] if len(word) > 1 else b"")
                continue
            first = re.match(rb"[A-Za-z_]+", s)
            w = first.group(0).lower() if first else b""
            if w == b"delimiter":
                rest = s[len(w):].strip()
                if rest.endswith(delim):
                    rest = rest[: -len(delim)].strip()
                delim = rest or b";"
                continue
            if w in BLOCKS:
                i = past_block(lines, i, w, s, delim)
                continue
            if s in (b"}", b"{") or s.startswith(b"}"):
                continue
            if w in (b"if", b"while"):
                # the condition may span lines: up to the line holding '{'
                while b"{" not in s and i < len(lines):
                    s = lines[i].strip(); i += 1
                continue
            if w in COMMANDS or s.startswith(b"$") or s.startswith(b"--"):
                value = s.split(b"=", 1)[1].lstrip() if b"=" in s else b""
                if (w == b"let" or s.startswith(b"$")) and value[:1] in (b"'", b'"', b"`"):
                    # a value quoted over lines may hold the delimiter
                    text = s
                    while not quoted_ends(text, delim) and i < len(lines):
                        text += b"\n" + lines[i].rstrip(); i += 1
                elif not s.endswith(delim) and w not in (b"if", b"while"):
                    # a command runs to the delimiter
                    while i < len(lines) and not lines[i].rstrip().endswith(delim):
                        i += 1
                    i += 1
                continue
            if w in KEEP:
                line = s[KEEP[w]:]
        buf += (b"\n" if buf else b"") + line
        # the delimiter ends a statement outside its quotes; a '#' comment
        # may follow on its line
        while (end := delimiter_at(buf, delim)) >= 0:
            stmt, buf = buf[:end].strip(), buf[end + len(delim):].strip()
            if buf.startswith(b"#"):
                buf = b""
            if stmt:
                out.append(stmt)
    if buf.strip():
        out.append(buf.strip())
    return out

def secret(text):
    if SECRET.search(text):
        return True
    for m in HEX.finditer(text):
        digits = m.group(1) if m.group(1) is not None else m.group(2)
        if len(digits) % 2:
            digits = b"0" + digits
        try:
            if SECRET.search(bytes.fromhex(digits.decode())):
                return True
        except ValueError:
            pass
    return False

def pieces(text):
    out, q, b = [], False, 0
    for i, c in enumerate(text):
        if c == 0x27:
            q = not q
        elif c == 0x3B and not q:
            if i > b:
                out.append((b, i + 1))
            b = i + 1
    if b < len(text):
        out.append((b, len(text)))
    return out

def measure(path, quistor):
    """The lines of the measure of one file."""
    lines = []
    print = lines.append
    data = open(path, "rb").read()
    stmts = statements(data)
    stream, spans = b"", []
    for st in stmts:
        spans.append((len(stream), len(stream) + len(st) + 1, secret(st)))
        stream += st + b";\n"
    with tempfile.TemporaryDirectory() as d:
        try:
            subprocess.run([quistor], input=stream, cwd=d, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=300)
        except subprocess.TimeoutExpired:
            print(f"TIMEOUT\t{path}"); return lines
        log = b""
        for f in sorted(os.listdir(d)):
            if f.startswith("sys_quistor."):
                log += open(os.path.join(d, f), "rb").read()
    groups = []
    for line in log.split(b"\n"):
        msg = line[line.find(b"] ") + 2:] if b"] " in line else line
        if msg.startswith(b"recv sql: "):
            groups.append([msg])
        elif groups and line:
            groups[-1].append(msg)
    ps = pieces(stream)
    if len(ps) != len(groups):
        print(f"MISMATCH\t{path}\t{len(ps)}\t{len(groups)}"); return lines
    over, masked, k = [], 0, 0
    for (b, e), g in zip(ps, groups):
        while k < len(spans) and spans[k][1] <= b:
            k += 1
        holds = any(s[2] for s in itertools.takewhile(lambda s: s[0] < e, spans[k:]))
        hit = any(b"***" in m for m in g)
        masked += hit
        if hit and not holds:
            over.append((stream[b:e], g[0]))
    print(f"FILE\t{path}\t{len(ps)}\t{masked}\t{len(over)}")
    for text, line in over:
        print("OVER\t" + path + "\t" + repr(text[:300])[2:-1] + "\t" + repr(line[:300])[2:-1])
    return lines

def guarded(path, quistor):
    try:
        return measure(path, quistor)
    except Exception as e:  # a file this reader gets wrong is told, not fatal
        return [f"ERROR\t{path}\t{e!r}"]

def main(quistor, jobs):
    from concurrent.futures import ThreadPoolExecutor
    paths = [p for p in sys.stdin.read().split("\0") if p]
    with ThreadPoolExecutor(jobs) as pool:
        for lines in pool.map(lambda p: guarded(p, quistor), paths):
            sys.stdout.write("".join(line + "\n" for line in lines))
            sys.stdout.flush()

main(sys.argv[1], int(sys.argv[2]))
PY

find "$tests" -type f \( -name '*.test' -o -name '*.inc' \) -print0 | sort -z \
  | python3 "$work/one.py" "$quistor" "$jobs" >"$work/raw"
python3 - "$work/raw" "${MEASURE_SAMPLES:-0}" <<'PY'
import sys, collections
files = pieces = masked = over = 0
per, samples, bad = collections.Counter(), [], []
for line in open(sys.argv[1], encoding="latin-1"):
    f = line.rstrip("\n").split("\t")
    if f[0] == "FILE":
        files += 1; pieces += int(f[2]); masked += int(f[3]); over += int(f[4])
        if int(f[4]): per[f[1]] = int(f[4])
    elif f[0] == "OVER":
        samples.append(f[1:])
    else:
        bad.append(line.strip())
print(f"files {files}, pieces {pieces}, pieces logged with *** {masked}, "
      f"of them holding no secret word {over} in {len(per)} files")
for path, n in per.most_common(15):
    print(f"  {n:6d}  {path}")
if bad:
    print(f"files not measured: {len(bad)}")
    for b in bad[:10]:
        print("  " + b)
for s in samples[: int(sys.argv[2])]:
    print("---", s[0]); print("  piece :", s[1]); print("  logged:", s[2])
PY
