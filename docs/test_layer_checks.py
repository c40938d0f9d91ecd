#!/usr/bin/env python3
"""Plants each kind of layering fault in a small project laid out like this
one (a few library folders, the engine's sub-folders, the map and the lists
the checks read), builds it, and sees the check that guards against the
fault fail, naming the file; the project as it stands passes every check.

The checks run as copies beside the project's own map, exactly as they run on
the real tree, on the project's configured and built scratch build: a fault
counts only if the build itself shows it.

Usage: test_layer_checks.py
"""
import contextlib
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
DOCS = pathlib.Path(__file__).resolve().parent
CHECKS = ("check_engine_layers.py", "check_library_includes.py", "check_qt_links.py", "check_layer_diagram.py",
          "check_include_circles.py")

TOP = """cmake_minimum_required(VERSION 3.25)
project(LAYERS CXX)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
file(WRITE ${PROJECT_BINARY_DIR}/.cmake/api/v1/query/codemodel-v2 "")
find_package(Qt6 QUIET COMPONENTS Core)
if(NOT TARGET Qt6::Core)
  # What the Qt module gives what links it, on a machine without Qt.
  add_library(Qt6::Core INTERFACE IMPORTED)
  set_target_properties(Qt6::Core PROPERTIES INTERFACE_COMPILE_DEFINITIONS QT_CORE_LIB)
endif()
function(orvx_library name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER srcs EXCLUDE REGEX "/tests/")
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()
function(orvx_tests lib)
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  add_executable(${lib}_tests ${srcs})
  target_link_libraries(${lib}_tests PRIVATE ${lib})
endfunction()
foreach(folder core desktop/gui expr engine devices plots tools shell app)
  add_subdirectory(${folder})
endforeach()
"""

CMAKE = {
    "core": "orvx_library(orvx_core)\norvx_tests(orvx_core)\n",
    "desktop/gui": "orvx_library(orvx_gui orvx_core Qt6::Core)\n",
    "expr": "orvx_library(orvx_expr orvx_core)\n",
    "engine": "orvx_library(orvx_engine orvx_expr)\n",
    "devices": "orvx_library(orvx_devices orvx_engine)\n",
    "plots": "orvx_library(orvx_plots orvx_engine)\n",
    "tools": "orvx_library(orvx_tools orvx_engine)\n",
    "shell": "orvx_library(orvx_shell orvx_engine)\n",
    "app": ("add_executable(orvx orvx.cpp)\n"
            "target_link_libraries(orvx PRIVATE orvx_shell orvx_plots orvx_devices orvx_tools)\n"
            "add_executable(ov11 ov11.cpp)\n"
            "target_link_libraries(ov11 PRIVATE orvx_shell orvx_gui)\n"),
}

# file -> the files it includes
SOURCES = {
    "core/files/text_file.h": [],
    "core/files/text_file.cpp": ["core/files/text_file.h"],
    "core/math/guarded.h": [],
    "core/math/guarded.cpp": ["core/math/guarded.h", "core/files/text_file.h"],
    # tests may include what they test, and more
    "core/tests/text_file_test.cpp": ["core/files/text_file.h", "engine/context/thread.h"],
    "desktop/gui/window.h": ["core/files/text_file.h"],
    "desktop/gui/window.cpp": ["desktop/gui/window.h"],
    "expr/compiler.h": ["core/math/guarded.h"],
    "expr/compiler.cpp": ["expr/compiler.h"],
    "engine/analysis/transient.h": ["engine/gen/generate.h"],
    "engine/analysis/transient.cpp": ["engine/analysis/transient.h", "engine/context/thread.h"],
    "engine/op/gmin_stepping.h": ["engine/solve/newton.h"],
    "engine/op/gmin_stepping.cpp": ["engine/op/gmin_stepping.h"],
    "engine/gen/generate.h": [],
    "engine/gen/generate.cpp": ["engine/gen/generate.h", "engine/spice/reader.h"],
    "engine/spice/reader.h": [],
    "engine/spice/reader.cpp": ["engine/spice/reader.h", "engine/context/thread.h"],
    "engine/context/thread.h": ["expr/compiler.h"],
    "engine/context/expr_binding.h": ["engine/context/thread.h"],
    "engine/context/thread.cpp": ["engine/context/expr_binding.h"],
    "engine/solve/newton.h": [],
    "engine/solve/newton.cpp": ["engine/solve/newton.h", "engine/snap/snap.h"],
    "engine/snap/snap.h": [],
    "engine/snap/snap.cpp": ["engine/snap/snap.h"],
    "engine/fourier/buffer.h": [],
    "engine/fourier/buffer.cpp": ["engine/fourier/buffer.h"],
    "devices/poly/poly.h": [],
    "devices/poly/poly.cpp": ["devices/poly/poly.h", "engine/solve/newton.h"],
    "plots/curves/curves.h": ["engine/analysis/transient.h"],
    "plots/curves/curves.cpp": ["plots/curves/curves.h"],
    "tools/filters/filter.cpp": ["engine/analysis/transient.h"],
    "shell/documents/document.h": ["engine/analysis/transient.h"],
    "shell/documents/document.cpp": ["shell/documents/document.h"],
    "app/orvx.cpp": ["shell/documents/document.h", "plots/curves/curves.h", "devices/poly/poly.h"],
    "app/ov11.cpp": ["shell/documents/document.h", "desktop/gui/window.h"],
}

ARCHITECTURE = """# Architecture

```layers
app                            the programs
devices  plots  tools  shell   device models; plot documents; side tools; documents
engine                         the simulator
expr                           expressions
desktop/gui                    the window framework
core                           files, numbers
```

```engine-layers
analysis     the analyses
op           operating-point strategies
gen          netlist generation
spice        the SPICE reader
context      the simulation context
solve        the solve
snap         snapping
fourier      Fourier buffers
```
"""

WINDOWS = "orvx_gui  the window framework\nov11      the desktop program\n"
ALLOW = "# Upward includes between the engine's sub-folders: none.\n"


def source_text(path, includes):
    """A file that includes the given files and defines one function."""
    name = "f_" + path.replace("/", "_").replace(".", "_")
    lines = [f'#include "{i}"' for i in includes]
    if path.endswith(".h"):
        lines = ["#pragma once"] + lines + [f"int {name}();"]
    elif path.startswith("app/") or "/tests/" in path:
        lines += ["int main() { return 0; }"]
    else:
        lines += [f"int {name}() {{ return 0; }}"]
    return "\n".join(lines) + "\n"


def make_project(root):
    files = {"CMakeLists.txt": TOP, "docs/architecture.md": ARCHITECTURE, "docs/window_libraries.txt": WINDOWS,
             "engine/layering_allow.txt": ALLOW}
    files.update({f"{folder}/CMakeLists.txt": text for folder, text in CMAKE.items()})
    files.update({path: source_text(path, includes) for path, includes in SOURCES.items()})
    for rel, text in files.items():
        (root / rel).parent.mkdir(parents=True, exist_ok=True)
        (root / rel).write_text(text)
    for name in CHECKS + ("layering.py",):
        shutil.copy(DOCS / name, root / "docs" / name)


class LayerChecks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.root = pathlib.Path(cls.tmp.name) / "tree"
        cls.build = pathlib.Path(cls.tmp.name) / "build"
        make_project(cls.root)
        done = subprocess.run(["cmake", "-S", str(cls.root), "-B", str(cls.build), "-G", "Ninja"],
                              capture_output=True, text=True, timeout=120)
        assert done.returncode == 0, done.stdout + done.stderr

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def run_check(self, check, build=True):
        """Brings the project's build up to date (configuring again where a
        CMake file changed) and runs one check on it."""
        if build:
            done = subprocess.run(["ninja", "-C", str(self.build)], capture_output=True, text=True, timeout=300)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        done = subprocess.run([sys.executable, "-B", str(self.root / "docs" / check), str(self.root), str(self.build)],
                              capture_output=True, text=True, timeout=120)
        return done.returncode, done.stdout + done.stderr

    @contextlib.contextmanager
    def planted(self, rel, edit):
        """Edits a file of the project (a new file when it does not exist)
        for the length of the block."""
        path = self.root / rel
        before = path.read_text() if path.exists() else None
        made = [p for p in path.parents if not p.exists()]
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(edit(before or ""))
        try:
            yield rel
        finally:
            if before is None:
                path.unlink()
                for folder in made:
                    folder.rmdir()
            else:
                path.write_text(before)

    def add_line(self, rel, line):
        return self.planted(rel, lambda text: text + line + "\n")

    def assert_fails(self, check, *needles):
        code, out = self.run_check(check)
        self.assertNotEqual(code, 0, f"{check} passed:\n{out}")
        for needle in needles:
            self.assertIn(needle, out)

    def assert_passes(self, check):
        code, out = self.run_check(check)
        self.assertEqual(code, 0, out)
        return out

    def test_project_as_it_stands_passes(self):
        for check in CHECKS:
            with self.subTest(check=check):
                self.assert_passes(check)

    def test_a_build_older_than_its_sources_is_not_checked(self):
        self.assert_passes("check_library_includes.py")
        with self.add_line("core/math/guarded.cpp", '#include "engine/analysis/transient.h"'):
            code, out = self.run_check("check_library_includes.py", build=False)
            self.assertNotEqual(code, 0, out)
            self.assertIn("core/math/guarded.cpp changed after", out)
            self.assertIn("build it, then run the checks", out)

    # ---- the engine's order

    def test_engine_upward_include_in_every_form(self):
        # fourier is the engine's lowest line: any include of analysis from it
        # points up, and no allow line covers the pair.
        forms = {
            "angle brackets": "#include <engine/analysis/transient.h>",
            "relative path": '#include "../analysis/transient.h"',
            "spaced directive": '  #  include "engine/analysis/transient.h"',
            "macro": '#define ANALYSIS "engine/analysis/transient.h"\n#include ANALYSIS',
        }
        for form, line in forms.items():
            with self.subTest(form=form), self.add_line("engine/fourier/buffer.cpp", line) as name:
                self.assert_fails("check_engine_layers.py", "engine/fourier includes engine/analysis", name)

    def test_engine_upward_include_through_a_table_file(self):
        with self.add_line("engine/fourier/windows.inc", '#include "engine/analysis/transient.h"'), \
                self.add_line("engine/fourier/buffer.cpp", '#include "windows.inc"'):
            self.assert_fails("check_engine_layers.py", "engine/fourier includes engine/analysis",
                              "engine/fourier/windows.inc (1)")

    def test_engine_include_in_same_folder_form_resolves(self):
        # A bare name resolves beside the file: it stays inside its folder.
        with self.add_line("engine/fourier/buffer.cpp", '#include "buffer.h"'):
            self.assert_passes("check_engine_layers.py")

    def test_engine_order_names_one_folder_a_line(self):
        # gen includes spice, which stands below it: the one line would say
        # nothing wrong but hides which way the includes may go.
        merged = lambda text: text.replace("gen          netlist generation\nspice        the SPICE reader\n",
                                           "gen spice    netlist generation and the SPICE reader\n")
        with self.planted("docs/architecture.md", merged):
            self.assert_fails("check_engine_layers.py", "architecture.md:15: the engine's order names gen and spice "
                                                        "on one line: one folder a line")

    def test_engine_folders_including_each_other(self):
        # Two folders sharing a line, and a new folder set on a line beside
        # another, each with includes both ways: the line fails, and so does
        # the circle, whatever the order says.
        share = lambda text: text.replace("snap         snapping\nfourier      Fourier buffers\n",
                                          "snap fourier     snapping, Fourier buffers\n")
        beside = lambda text: text.replace("fourier      Fourier buffers",
                                           "fourier measure    Fourier buffers; measures")
        cases = {
            "sharing a line": (share, [("engine/snap/snap.cpp", '#include "engine/fourier/buffer.h"'),
                                       ("engine/fourier/buffer.cpp", '#include "engine/snap/snap.h"')],
                               "engine/fourier and engine/snap include each other: fourier -> snap: "
                               "engine/fourier/buffer.cpp (1); snap -> fourier: engine/snap/snap.cpp (1)"),
            "a new folder on a line": (beside, [("engine/measure/measure.h", "#pragma once\nint measure();"),
                                                ("engine/measure/measure.cpp",
                                                 '#include "engine/fourier/buffer.h"\nint measure() { return 0; }'),
                                                ("engine/fourier/buffer.cpp", '#include "engine/measure/measure.h"')],
                                       "engine/fourier and engine/measure include each other"),
        }
        for case, (order, lines, needle) in cases.items():
            with self.subTest(case=case), contextlib.ExitStack() as stack:
                stack.enter_context(self.planted("docs/architecture.md", order))
                for rel, line in lines:
                    stack.enter_context(self.add_line(rel, line))
                self.assert_fails("check_engine_layers.py", needle, "on one line: one folder a line")

    def test_engine_extra_include_on_allowed_pair(self):
        # Two includes of analysis headers from one fourier file, one allowed.
        lines = '#include "engine/analysis/transient.h"\n#include "engine/analysis/sweep.h"\n'
        with self.add_line("engine/analysis/sweep.h", "#pragma once"), \
                self.planted("docs/check_engine_layers.py",
                             lambda text: text.replace("CEILING = {}", 'CEILING = {("fourier", "analysis"): 1}')), \
                self.add_line("engine/layering_allow.txt", "fourier -> analysis  1  a reason"), \
                self.planted("engine/fourier/buffer.cpp", lambda text: text + lines) as name:
            self.assert_fails("check_engine_layers.py", "fourier -> analysis has 2 upward includes",
                              "more than the 1 allowed", f"{name} (2)")

    def test_engine_fewer_includes_on_allowed_pair_passes_with_a_note(self):
        with self.planted("docs/check_engine_layers.py",
                          lambda text: text.replace("CEILING = {}", 'CEILING = {("fourier", "analysis"): 2}')), \
                self.add_line("engine/layering_allow.txt", "fourier -> analysis  2  a reason"), \
                self.add_line("engine/fourier/buffer.cpp", '#include "engine/analysis/transient.h"'):
            self.assertIn("fourier -> analysis is down to 1 includes", self.assert_passes("check_engine_layers.py"))

    def test_engine_allow_lines_need_count_and_reason(self):
        cases = {
            "no reason": "fourier -> analysis  1",
            "no count": "fourier -> analysis  the buffers read the analysis",
        }
        for case, line in cases.items():
            with self.subTest(case=case), self.add_line("engine/layering_allow.txt", line), \
                    self.add_line("engine/fourier/buffer.cpp", "#include <engine/analysis/transient.h>"):
                self.assert_fails("check_engine_layers.py", "expected 'from -> to  count  reason'")

    def test_engine_allow_list_does_not_grow(self):
        raised = lambda text: text.replace("CEILING = {}", 'CEILING = {("fourier", "analysis"): 1}')
        cases = {
            "a new pair": (lambda text: text, "fourier -> analysis  1  the buffers read the analysis",
                           "fourier -> analysis is a new upward pair"),
            "a raised count": (raised, "fourier -> analysis  2  a reason",
                               "fourier -> analysis allows 2 includes, more than the 1"),
        }
        for case, (ceiling, line, needle) in cases.items():
            with self.subTest(case=case), self.planted("docs/check_engine_layers.py", ceiling), \
                    self.add_line("engine/layering_allow.txt", line), \
                    self.add_line("engine/fourier/buffer.cpp", "#include <engine/analysis/transient.h>"):
                self.assert_fails("check_engine_layers.py", needle)

    def test_engine_allow_line_whose_includes_have_gone(self):
        with self.add_line("engine/layering_allow.txt", "snap -> analysis  1  a reason"):
            self.assert_fails("check_engine_layers.py", "snap -> analysis no longer points up")

    # ---- includes against links

    def test_library_include_the_links_do_not_give(self):
        header = "engine/analysis/transient.h"
        cases = {
            "quoted upward": ("core/math/guarded.cpp", f'#include "{header}"', f"{header} of engine, which core"),
            "angle upward": ("expr/compiler.cpp", f"#include <{header}>", f"{header} of engine, which expr"),
            "relative upward": ("expr/compiler.cpp", f'#include "../{header}"', f"../{header} of engine, which expr"),
            "macro": ("core/math/guarded.cpp", f'#define SOLVER_HEADER "{header}"\n#include SOLVER_HEADER',
                      f"SOLVER_HEADER (= {header}) of engine, which core does not link"),
            # shell and plots stand on one line of the diagram, but shell links no plots
            "sideways": ("shell/documents/document.cpp", "#include <plots/curves/curves.h>", "which shell does not link"),
        }
        for case, (rel, line, needle) in cases.items():
            with self.subTest(case=case), self.add_line(rel, line):
                self.assert_fails("check_library_includes.py", rel, needle)

    def test_library_include_through_a_table_file(self):
        # The table file is included from inside core: its own include goes up.
        with self.add_line("core/math/constants.inc", '#include "engine/analysis/transient.h"'), \
                self.add_line("core/math/guarded.cpp", '#include "constants.inc"'):
            self.assert_fails("check_library_includes.py",
                              "core/math/constants.inc:1 includes engine/analysis/transient.h of engine, "
                              "which core does not link")

    def test_new_library_beside_another_on_a_line_including_it_both_ways(self):
        # numbers links core and stands beside it: core may not include it.
        listed = lambda t: t.replace("foreach(folder core ", "foreach(folder core numbers ")
        with self.planted("CMakeLists.txt", listed), \
                self.planted("docs/architecture.md", lambda t: t.replace("\ncore     ", "\ncore  numbers")), \
                self.add_line("numbers/CMakeLists.txt", "orvx_library(orvx_numbers orvx_core)"), \
                self.add_line("numbers/format.h", '#pragma once\n#include "core/files/text_file.h"'), \
                self.add_line("numbers/format.cpp", '#include "numbers/format.h"\nint format() { return 0; }'), \
                self.add_line("core/math/guarded.cpp", '#include "numbers/format.h"'):
            self.assert_fails("check_library_includes.py",
                              "core/math/guarded.cpp:4 includes numbers/format.h of numbers, which core does not link")

    def test_closed_header_reached_from_devices_and_solver(self):
        cases = {
            "directly": ('#include "engine/context/thread.h"', "includes engine/context/thread.h"),
            "through a header": ('#include "engine/context/expr_binding.h"',
                                 "reaches engine/context/thread.h through engine/context/expr_binding.h"),
        }
        for case, (line, needle) in cases.items():
            for rel in ("devices/poly/poly.cpp", "engine/solve/newton.cpp", "engine/op/gmin_stepping.cpp"):
                with self.subTest(case=case, file=rel), self.add_line(rel, line):
                    self.assert_fails("check_library_includes.py", rel, needle)

    def test_headers_including_each_other(self):
        two = {
            "core/files/loop_a.h": '#pragma once\n#include "loop_b.h"\n',
            "core/files/loop_b.h": '#pragma once\n#include "loop_a.h"\n',
        }
        three = {
            "core/files/loop_a.h": '#pragma once\n#include "loop_b.h"\n',
            "core/files/loop_b.h": '#pragma once\n#define NEXT "loop_c.h"\n#include NEXT\n',
            "core/files/loop_c.h": '#pragma once\n#include <core/files/loop_a.h>\n',
        }
        cases = {
            "two headers": (two, "core/files/loop_a.h:2 includes loop_b.h -> core/files/loop_b.h:2 includes loop_a.h"),
            "three, one through a macro": (three, "core/files/loop_a.h:2 includes loop_b.h -> "
                                                  "core/files/loop_b.h:3 includes NEXT (= core/files/loop_c.h) -> "
                                                  "core/files/loop_c.h:2 includes core/files/loop_a.h"),
        }
        for case, (files, needle) in cases.items():
            with self.subTest(case=case), contextlib.ExitStack() as stack:
                for rel, text in files.items():
                    stack.enter_context(self.planted(rel, lambda _, text=text: text))
                stack.enter_context(self.add_line("core/files/text_file.cpp", '#include "loop_a.h"'))
                self.assert_fails("check_include_circles.py", "files include each other in a circle: " + needle)

    # ---- links

    def test_link_the_diagram_does_not_allow(self):
        upward = "orvx_core (core) links orvx_engine (engine), which the diagram does not put below it"
        cases = {
            "through a variable": (lambda t: t + "set(SOLVER orvx_engine)\n"
                                                 "target_link_libraries(orvx_core PRIVATE ${SOLVER})\n",
                                   upward),
            "through link_libraries()": (lambda t: "link_libraries(orvx_engine)\n" + t, upward),
            "through an interface target": (lambda t: t + "add_library(core_solver INTERFACE)\n"
                                                          "target_link_libraries(core_solver INTERFACE orvx_engine)\n"
                                                          "target_link_libraries(orvx_core PRIVATE core_solver)\n",
                                            upward + ": through core_solver"),
            "through a generator expression": (lambda t: t + "target_link_libraries(orvx_core PRIVATE "
                                                             "$<$<BOOL:ON>:orvx_engine>)\n", upward),
        }
        for case, (edit, needle) in cases.items():
            with self.subTest(case=case), self.planted("core/CMakeLists.txt", edit):
                self.assert_fails("check_layer_diagram.py", needle)
        # shell and plots stand on one line: neither may link the other
        with self.subTest(case="sideways"), \
                self.add_line("shell/CMakeLists.txt", "target_link_libraries(orvx_shell PRIVATE orvx_plots)"):
            self.assert_fails("check_layer_diagram.py", "orvx_shell (shell) links orvx_plots (plots)")

    @contextlib.contextmanager
    def new_library(self, folder, cmake, line_above, diagram_line):
        """A library folder of its own, built and on a line of the diagram."""
        with contextlib.ExitStack() as stack:
            stack.enter_context(self.add_line("CMakeLists.txt", f"add_subdirectory({folder})"))
            stack.enter_context(self.planted(f"{folder}/CMakeLists.txt", lambda _: cmake))
            stack.enter_context(self.planted(f"{folder}/{folder.replace('/', '_')}.cpp", lambda _: "int planted() { return 0; }\n"))
            stack.enter_context(self.planted("docs/architecture.md",
                                             lambda t: t.replace(line_above, diagram_line + "\n" + line_above)))
            yield

    def test_top_folder_holding_libraries_of_two_layers(self):
        # core/extra stands above engine on the diagram, so its link points down, but core and engine then
        # link each other: the drawing of the tree's top folders would have an arrow running back up.
        with self.new_library("core/extra", "add_library(orvx_core_extra STATIC core_extra.cpp)\n"
                                            "target_link_libraries(orvx_core_extra PUBLIC orvx_engine)\n",
                              "devices  plots", "core/extra                     more of the core"):
            self.assert_fails("check_layer_diagram.py", "top folders link each other in a circle: core -> engine -> "
                                                        "expr -> core (orvx_core_extra links orvx_engine;")

    def test_desktop_tree_holds_the_libraries_on_qt(self):
        with self.new_library("plots/chart", "add_library(orvx_plot_view STATIC plots_chart.cpp)\n"
                                            "target_link_libraries(orvx_plot_view PUBLIC orvx_plots orvx_gui)\n",
                              "app   ", "plots/chart                    the plot view"), \
                self.add_line("docs/window_libraries.txt", "orvx_plot_view  the plot view"):
            self.assert_fails("check_qt_links.py", "orvx_plot_view (plots/chart) links Qt but lies outside desktop/")
            self.assert_passes("check_layer_diagram.py")
        with self.new_library("desktop/rules", "add_library(orvx_rules STATIC desktop_rules.cpp)\n"
                                               "target_link_libraries(orvx_rules PUBLIC orvx_core)\n",
                              "app   ", "desktop/rules                  headless rules"):
            self.assert_fails("check_qt_links.py", "orvx_rules (desktop/rules) links no Qt but lies in desktop/")

    def test_qt_linked_from_a_headless_library(self):
        cases = {
            "directly": ("engine/CMakeLists.txt", lambda t: t + "target_link_libraries(orvx_engine PUBLIC Qt6::Core)\n",
                         "orvx_engine (engine) links Qt through Qt6::Core"),
            "through the framework": ("tools/CMakeLists.txt",
                                      lambda t: t + "target_link_libraries(orvx_tools PRIVATE orvx_gui)\n",
                                      "orvx_tools (tools) links Qt through orvx_gui"),
            "through a variable": ("core/CMakeLists.txt",
                                   lambda t: t + "set(WINDOW_LIBS Qt6::Core)\n"
                                                 "target_link_libraries(orvx_core PRIVATE ${WINDOW_LIBS})\n",
                                   "orvx_core (core) links Qt through Qt6::Core"),
            "through link_libraries()": ("core/CMakeLists.txt", lambda t: "link_libraries(Qt6::Core)\n" + t,
                                         "orvx_core (core) links Qt through Qt6::Core"),
            "through a generator expression": ("core/CMakeLists.txt",
                                               lambda t: t + "target_link_libraries(orvx_core PRIVATE "
                                                             "$<$<BOOL:ON>:Qt6::Core>)\n",
                                               "orvx_core (core) links Qt through Qt6::Core"),
            "link only": ("core/CMakeLists.txt",
                          lambda t: t + "target_link_libraries(orvx_core PRIVATE $<LINK_ONLY:Qt6::Core>)\n",
                          "orvx_core (core) links Qt through Qt6::Core"),
        }
        for case, (rel, edit, needle) in cases.items():
            with self.subTest(case=case), self.planted(rel, edit):
                self.assert_fails("check_qt_links.py", needle, "is not a window library")

    def test_window_list_keeps_to_what_links_qt(self):
        with self.add_line("docs/window_libraries.txt", "orvx_core  not a window library"):
            self.assert_fails("check_qt_links.py", "orvx_core no longer links Qt")


if __name__ == "__main__":
    unittest.main(verbosity=1)
