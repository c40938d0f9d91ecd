"""What the layer checks share: the configured build's targets, their links,
and the files each compile read.

Everything comes from the build, not from the text of its CMake files, so a
library linked through a variable, `link_libraries()`, a generator
expression or an interface target is seen as the build sees it, and so is a
file reached through any include form:

- targets, their folders, sources and include folders: CMake's file API (the
  codemodel-v2 reply; the root CMakeLists.txt leaves its query in the build,
  and a build configured before the query was there is configured once more);
- the links: CMake's own link graph of the build (`cmake --graphviz`, which
  configures the build again, one check at a time), where the file API's
  target dependencies are the build order, not the links; an interface or
  imported target between two targets is looked through, and a target links
  Qt when a Qt target (Qt6::Core, ...) is among what it links;
- the files each compile read: the compiler's dependency records
  (`ninja -t deps`);
- who includes whom: the include lines of those files, resolved the way the
  compiler resolves them (a quoted name beside the including file first,
  then the include folders), kept where the compile read the file named
  (so a line in a branch the preprocessor skipped counts only when the
  compile read that file anyway); where a compile read a file that no
  include line explains (`#include MACRO`), the compiler's own include tree
  of that compile (-H) gives the edges.

Files of the build folder (generated ones) and outside the source tree (the
standard library, Qt) are no files of the tree and are left out.
"""
import collections
import fcntl
import json
import os
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile

# Folders that build no part of the program: tests and benchmarks may link
# and include what they test.
SKIP_FOLDERS = ("tests", "bench", "fuzz")

DIRECTIVE = re.compile(r"^[ \t]*#[ \t]*include(?:_next)?\b[ \t]*(.*?)[ \t]*$", re.M)
LITERAL = re.compile(r'^(?:"([^"]+)"|<([^>]+)>)')
QT_TARGET = re.compile(r"^Qt\d*::")


class NotReady(SystemExit):
    """The build cannot be read (not configured, not built, out of date)."""


def arguments(argv, usage):
    """(source root, build folder) from the command line."""
    if len(argv) != 3:
        sys.exit(f"usage: {pathlib.Path(argv[0]).name} {usage}")
    return pathlib.Path(argv[1]).resolve(), pathlib.Path(argv[2]).resolve()


def test_file(rel):
    """True for a file (relative, posix) of a tests/ or bench/ folder."""
    return any(part in ("tests", "bench") for part in rel.split("/")[:-1])


class Target:
    def __init__(self, name, kind, folder):
        self.name = name
        self.kind = kind  # STATIC_LIBRARY, EXECUTABLE, UTILITY, ...
        self.folder = folder  # relative to the source root, posix; "." at the top
        self.sources = []  # compiled sources, relative posix
        self.depends = {}  # target name -> where (the build order's dependencies)
        self.include_dirs = []  # the tree's folders on its include path, absolute

    @property
    def program(self):
        """True for a target that is part of the program: not a test,
        benchmark or fuzz harness, not a custom command."""
        return (self.kind != "UTILITY" and not self.name.endswith(("_tests", "_bench"))
                and self.folder.split("/")[0] not in SKIP_FOLDERS)


class Include:
    """One file including another: where, and the name as written."""

    def __init__(self, line, written):
        self.line = line
        self.written = written


class Build:
    """The configured build of a source tree."""

    def __init__(self, root, build, links=False):
        """Reads the build's file API reply; with links, configures the build
        once more to read CMake's link graph too."""
        self.root = pathlib.Path(root).resolve()
        self.build = pathlib.Path(build).resolve()
        self.targets = {}
        self.folders = set()  # the build's source folders below the top, posix
        self.graph = None  # {node: [nodes it links]}, by name
        self._qt = {}
        cache = self.build / "CMakeCache.txt"
        if not cache.is_file():
            raise NotReady(f"{self.build} is no configured build (no CMakeCache.txt)")
        # The cmake and ninja that made the build.
        entries = dict(re.findall(r"^(CMAKE_COMMAND|CMAKE_MAKE_PROGRAM):\w+=(.*)$", cache.read_text(), re.M))
        self.cmake = entries.get("CMAKE_COMMAND", "cmake")
        self.ninja = entries.get("CMAKE_MAKE_PROGRAM", "ninja")
        # One check at a time configures or reads the file API's reply.
        with self._locked(self.build):
            if links:
                self._read_link_graph()
            self._read_codemodel()
        self._compiles = None
        self._edges = None
        self._text = {}

    # ---- targets and links

    def _reply_index(self):
        reply = self.build / ".cmake/api/v1/reply"
        indexes = sorted(reply.glob("index-*.json")) if reply.is_dir() else []
        for index in reversed(indexes):
            data = json.loads(index.read_text())
            if "codemodel-v2" in data.get("reply", {}):
                return reply, data["reply"]["codemodel-v2"]
        return reply, None

    @staticmethod
    def _locked(build):
        """A lock beside the build's file API query (which it leaves there)."""
        query = build / ".cmake/api/v1/query"
        query.mkdir(parents=True, exist_ok=True)
        (query / "codemodel-v2").touch()
        lock = open(build / ".cmake/layer_checks.lock", "w")
        fcntl.flock(lock, fcntl.LOCK_EX)
        return lock

    def _configure(self, *options):
        done = subprocess.run([self.cmake, *options, str(self.build)], capture_output=True, text=True)
        if done.returncode != 0:
            raise NotReady(f"configuring {self.build} again failed:\n{done.stdout}{done.stderr}")

    def _read_link_graph(self):
        with tempfile.TemporaryDirectory() as scratch:
            dot = pathlib.Path(scratch) / "links.dot"
            self._configure(f"--graphviz={dot}")
            text = dot.read_text()
        label = {}
        for node, name in re.findall(r'^\s*"(node\d+)" \[ label = "((?:[^"\\]|\\.)*)"', text, re.M):
            label[node] = name.replace('\\"', '"')
        self.graph = collections.defaultdict(list)
        for a, b in re.findall(r'^\s*"(node\d+)" -> "(node\d+)"', text, re.M):
            if label[b] not in self.graph[label[a]]:
                self.graph[label[a]].append(label[b])

    def _read_codemodel(self):
        reply, entry = self._reply_index()
        if entry is None:
            # Configured before the query was there: configure once more.
            self._configure()
            reply, entry = self._reply_index()
            if entry is None:
                raise NotReady(f"cmake wrote no codemodel reply for {self.build}")
        if "error" in entry:
            raise NotReady(f"{self.build}: the codemodel reply is an error: {entry['error']}")
        model = json.loads((reply / entry["jsonFile"]).read_text())
        source = pathlib.Path(model["paths"]["source"]).resolve()
        if source != self.root:
            raise NotReady(f"{self.build} was configured from {source}, not from {self.root}")
        configuration = model["configurations"][0]
        for directory in configuration["directories"]:
            if directory["source"] != ".":
                self.folders.add(pathlib.PurePosixPath(directory["source"]).as_posix())
        by_id = {}
        details = []
        for entry in configuration["targets"]:
            data = json.loads((reply / entry["jsonFile"]).read_text())
            target = Target(data["name"], data["type"], pathlib.PurePosixPath(data["paths"]["source"]).as_posix())
            self.targets[target.name] = target
            by_id[data["id"]] = target.name
            details.append((target, data))
        for target, data in details:
            where = self._backtraces(data)
            for source in data.get("sources", []):
                if "compileGroupIndex" in source:
                    target.sources.append(self._relative(source["path"]))
            for dependency in data.get("dependencies", []):
                target.depends.setdefault(by_id[dependency["id"]], where(dependency.get("backtrace")))
            for group in data.get("compileGroups", []):
                for include in group.get("includes", []):
                    path = pathlib.Path(include["path"]).resolve()
                    if self._in_tree(path) and path not in target.include_dirs:
                        target.include_dirs.append(path)

    @staticmethod
    def _backtraces(data):
        """A function naming the CMake command and place of a backtrace."""
        graph = data.get("backtraceGraph", {})
        nodes, files, commands = graph.get("nodes", []), graph.get("files", []), graph.get("commands", [])

        def where(index):
            calls = []
            while index is not None and index < len(nodes):
                node = nodes[index]
                if "command" in node and "line" in node:
                    calls.append(f"{commands[node['command']]} at {files[node['file']]}:{node['line']}")
                index = node.get("parent")
            if not calls:
                return "through the targets it links"
            return calls[0] + (f" (from {calls[-1]})" if len(calls) > 1 else "")

        return where

    def _relative(self, path):
        full = pathlib.Path(os.path.normpath(self.root / path))
        try:
            return full.relative_to(self.root).as_posix()
        except ValueError:
            return full.as_posix()

    def _in_tree(self, path):
        """True for a file or folder of the source tree (not of a build)."""
        path = pathlib.Path(path)
        if path == self.build or self.build in path.parents:
            return False
        try:
            rel = path.relative_to(self.root)
        except ValueError:
            return False
        top = rel.parts[0] if rel.parts else ""
        return not (top.startswith("build") or top.startswith("."))

    def program_targets(self):
        return {name: t for name, t in self.targets.items() if t.program}

    def _linked(self, name):
        """[(target or Qt target it links, the interface or imported target
        it links it through, or None)]: what a target links, looking through
        the link graph's nodes that are no targets of the build."""
        found = []
        todo = [(used, None) for used in self.graph.get(name, [])]
        seen = set()
        while todo:
            used, via = todo.pop(0)
            if used in seen:
                continue
            seen.add(used)
            if used in self.targets or QT_TARGET.match(used):
                found.append((used, via))
            else:
                todo += [(further, via or used) for further in self.graph.get(used, [])]
        return found

    def links(self):
        """(user, used, where) for each link between two targets of the
        program, as the build's link graph has it; where names the interface
        target it goes through, or the CMake command that made it."""
        program = self.program_targets()
        found = []
        for name in sorted(program):
            for used, via in self._linked(name):
                if used in program:
                    where = f"through {via}" if via else program[name].depends.get(used, "")
                    found.append((name, used, where))
        return found

    def folder_links(self):
        """folder -> {folder its targets link, directly or further down}."""
        direct = collections.defaultdict(set)
        for user, used, _ in self.links():
            a, b = self.targets[user].folder, self.targets[used].folder
            if a != b:
                direct[a].add(b)
        reach = {}

        def below(folder):
            if folder not in reach:
                reach[folder] = set()  # a link cycle is the diagram check's to report
                found = set()
                for lower in direct[folder]:
                    found |= {lower} | below(lower)
                reach[folder] = found
            return reach[folder]

        for folder in list(direct):
            below(folder)
        return collections.defaultdict(set, reach)

    def qt_through(self, name):
        """How a target links Qt: the Qt target, the interface or imported
        target or the target of the build it links Qt through, or None."""
        if name not in self._qt:
            self._qt[name] = None  # a link cycle ends here
            linked = self._linked(name)
            found = [via or used for used, via in linked if QT_TARGET.match(used)]
            found += [via or used for used, via in linked if used in self.targets and self.qt_through(used)]
            self._qt[name] = found[0] if found else None
        return self._qt[name]

    # ---- files and includes

    def owner(self, rel):
        """The build folder a file (relative, posix) belongs to: the deepest
        folder of the build above it, or None."""
        parts = rel.split("/")[:-1]
        while parts:
            folder = "/".join(parts)
            if folder in self.folders:
                return folder
            parts.pop()
        return None

    def compiles(self):
        """{object file: (target, source, [tree files the compile read])},
        from the build's dependency records; the source read first."""
        if self._compiles is None:
            self._compiles = self._read_deps()
        return self._compiles

    def _read_deps(self):
        if not (self.build / "build.ninja").is_file():
            raise NotReady(f"{self.build} is not a Ninja build: the checks read its dependency records")
        done = subprocess.run([self.ninja, "-C", str(self.build), "-t", "deps"], capture_output=True, text=True)
        if done.returncode != 0:
            raise NotReady(f"ninja -t deps failed in {self.build}:\n{done.stderr}")
        compiles = {}
        where = re.compile(r"(?:^|/)CMakeFiles/([^/]+)\.dir/")
        current = None
        cache = {}
        for line in done.stdout.splitlines():
            if not line:
                current = None
            elif not line.startswith(" "):
                obj = line.split(": #deps", 1)[0]
                m = where.search(obj)
                current = None
                if m and m.group(1) in self.targets:
                    current = compiles[obj] = [m.group(1), None, []]
            elif current is not None:
                dep = line.strip()
                rel = cache.get(dep)
                if rel is None:
                    full = pathlib.Path(os.path.normpath(self.build / dep))
                    rel = full.relative_to(self.root).as_posix() if self._in_tree(full) else ""
                    cache[dep] = rel
                if rel:
                    if not current[2] and current[1] is None:
                        current[1] = rel  # the compiler lists the source first
                    current[2].append(rel)
                elif not current[2]:
                    current[1] = ""  # a source outside the tree (generated)
        # The deps log keeps records of objects whose source has left its
        # target: only the target's present sources count.
        sources = {name: set(t.sources) for name, t in self.targets.items()}
        result = {obj: (name, source, reads) for obj, (name, source, reads) in compiles.items()
                  if source in sources[name]}
        self._check_compiled(result)
        return result

    def _check_compiled(self, compiles):
        """Every source of the program has a compile recorded, and none of
        the files it read changed after it."""
        compiled = {(name, source) for name, source, _ in compiles.values()}
        missing = [f"{source} ({name})" for name, t in sorted(self.program_targets().items())
                   for source in t.sources if (name, source) not in compiled]
        if missing:
            raise NotReady(f"{self.build} records no compile of {len(missing)} sources, first {missing[0]}: "
                           f"build it, then run the checks")
        mtimes = {}
        changed = []
        for obj, (name, source, reads) in sorted(compiles.items()):
            try:
                made = os.stat(self.build / obj).st_mtime_ns
            except FileNotFoundError:
                changed.append(f"{obj} is gone")
                continue
            for rel in reads:
                if rel not in mtimes:
                    try:
                        mtimes[rel] = os.stat(self.root / rel).st_mtime_ns
                    except FileNotFoundError:
                        mtimes[rel] = None
                if mtimes[rel] is None or mtimes[rel] > made:
                    changed.append(f"{rel} changed after {obj} was compiled")
                    break
        if changed:
            raise NotReady(f"{self.build} is not up to date ({len(changed)} compiles; {changed[0]}): "
                           f"build it, then run the checks")

    def directives(self, rel):
        """[(line, name as written, resolved file or None, literal)] for each
        include line of a tree file: resolved is None for a name that is no
        file of the tree and for an include that is no literal (a macro)."""
        if rel not in self._text:
            path = self.root / rel
            try:
                text = path.read_text(errors="replace")
            except OSError:
                text = ""
            dirs = self._include_dirs()
            found = []
            for m in DIRECTIVE.finditer(text):
                line = text.count("\n", 0, m.start()) + 1
                argument = m.group(1)
                literal = LITERAL.match(argument)
                resolved = None
                if literal:
                    quoted, angled = literal.group(1), literal.group(2)
                    name = quoted if quoted is not None else angled
                    candidates = ([path.parent / name] if quoted is not None else []) + [d / name for d in dirs]
                    for candidate in candidates:
                        if candidate.is_file():
                            full = pathlib.Path(os.path.normpath(candidate))
                            if self._in_tree(full):
                                resolved = full.relative_to(self.root).as_posix()
                            break
                    argument = name
                found.append((line, argument, resolved, literal is not None))
            self._text[rel] = found
        return self._text[rel]

    def _include_dirs(self):
        if not hasattr(self, "_dirs"):
            dirs = []
            for t in self.targets.values():
                dirs += [d for d in t.include_dirs if d not in dirs]
            self._dirs = dirs
        return self._dirs

    def edges(self):
        """{file: {file it includes: Include}} over the tree's files that the
        build's compiles read."""
        if self._edges is None:
            self._edges = self._read_edges()
        return self._edges

    def _read_edges(self):
        edges = collections.defaultdict(dict)
        unexplained = []
        for obj, (name, source, reads) in sorted(self.compiles().items()):
            read = set(reads)
            for rel in read:
                for line, written, target, _ in self.directives(rel):
                    if target in read and target not in edges[rel]:
                        edges[rel][target] = Include(line, written)
            if source is None:
                continue
            seen = {source}
            todo = [source]
            while todo:
                for target in edges.get(todo.pop(), {}):
                    if target in read and target not in seen:
                        seen.add(target)
                        todo.append(target)
            if seen != read:
                unexplained.append(obj)
        for obj in unexplained:
            for parent, child in self._compiler_tree(obj):
                if child not in edges[parent]:
                    computed = [(line, written) for line, written, _, literal in self.directives(parent) if not literal]
                    line, written = computed[0] if computed else (None, "an include")
                    edges[parent][child] = Include(line, f"{written} (= {child})")
        return edges

    def _compiler_tree(self, obj):
        """(includer, included) pairs of tree files as the compiler's include
        tree shows them for one compile (its preprocessor run with -H)."""
        commands = getattr(self, "_commands", None)
        if commands is None:
            commands = {}
            path = self.build / "compile_commands.json"
            if path.is_file():
                for entry in json.loads(path.read_text()):
                    words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
                    if "-o" in words:
                        commands[words[words.index("-o") + 1]] = (entry["directory"], words)
            self._commands = commands
        if obj not in commands:
            raise NotReady(f"{self.build}/compile_commands.json has no command for {obj}, whose compile read "
                           f"files no include line explains")
        directory, words = commands[obj]
        if pathlib.Path(words[0]).name.startswith("ccache"):
            words = words[1:]
        run = []
        skip = 0
        for word in words:
            if skip:
                skip -= 1
            elif word in ("-o", "-MF", "-MT", "-MQ"):
                skip = 1
            elif word not in ("-c", "-MD", "-MMD"):
                run.append(word)
        done = subprocess.run(run + ["-E", "-H", "-o", os.devnull], cwd=directory, capture_output=True, text=True)
        stack = [self.compiles()[obj][1]]
        pairs = []
        for line in done.stderr.splitlines():
            m = re.match(r"^(\.+) (.+)$", line)
            if not m:
                continue
            depth = len(m.group(1))
            full = pathlib.Path(os.path.normpath(pathlib.Path(directory) / m.group(2)))
            rel = full.relative_to(self.root).as_posix() if self._in_tree(full) else None
            del stack[depth:]
            parent = stack[-1] if stack else None
            stack.append(rel)
            if rel and parent:
                pairs.append((parent, rel))
        return pairs

    def reaches(self, rel):
        """{tree file a file reaches through its includes: the file it
        includes directly on the way there}."""
        found = {}
        todo = collections.deque((target, target) for target in self.edges().get(rel, {}))
        while todo:
            target, way = todo.popleft()
            if target in found or target == rel:
                continue
            found[target] = way
            todo.extend((further, way) for further in self.edges().get(target, {}))
        return found

    def checked_files(self):
        """The tree files the build read that belong to the program: in a
        build folder outside tests/, bench/ and fuzz/, not in a tests/ or
        bench/ folder of their own."""
        files = set()
        for _, _, reads in self.compiles().values():
            files.update(reads)
        return sorted(f for f in files
                      if self.owner(f) and self.owner(f).split("/")[0] not in SKIP_FOLDERS and not test_file(f))


def layer_block(doc_path, marker):
    """The lines of a fenced block of the map: [(line number in the file,
    [folders it names])], top first. The folders come first on a line,
    separated by single spaces; the description starts after a run of
    spaces."""
    text = pathlib.Path(doc_path).read_text()
    m = re.search(r"```" + re.escape(marker) + r"\n(.*?)```", text, re.S)
    if not m:
        return None
    first = text.count("\n", 0, m.start(1)) + 1
    return [(first + number, re.split(r"\s{3,}", line.strip(), maxsplit=1)[0].split())
            for number, line in enumerate(m.group(1).splitlines()) if line.strip()]


def report(faults, success):
    """Prints the faults and exits 1, or prints the summary."""
    if faults:
        print("\n".join(faults))
        sys.exit(1)
    print(success)
