#!/usr/bin/env python3
"""Plants each kind of layering fault in a copy of the tree and sees the
check that guards against it fail, naming the file; the copy as it stands
passes every check.

Usage: test_layer_checks.py SOURCE_ROOT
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
SOURCE = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else DOCS.parent).resolve()
CHECKS = ("check_engine_layers.py", "check_library_includes.py", "check_qt_links.py", "check_layer_diagram.py")
KEPT = (".h", ".cpp", ".txt", ".md", ".py")


def ignore(folder, names):
    top = pathlib.Path(folder) == SOURCE
    dropped = []
    for name in names:
        path = pathlib.Path(folder) / name
        if top and (name.startswith("build") or name.startswith(".")):
            dropped.append(name)
        elif path.is_file() and path.suffix not in KEPT:
            dropped.append(name)
    return dropped


def run(check, root):
    done = subprocess.run([sys.executable, "-B", str(root / "docs" / check), str(root)],
                          capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout + done.stderr


class LayerChecks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.root = pathlib.Path(cls.tmp.name) / "tree"
        shutil.copytree(SOURCE, cls.root, ignore=ignore)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def first(self, folder, suffix):
        return sorted((self.root / folder).glob("*" + suffix))[0]

    @contextlib.contextmanager
    def planted(self, path, edit):
        """Edits a file of the copy (a new file when it does not exist) for
        the length of the block."""
        before = path.read_text() if path.exists() else None
        path.write_text(edit(before or ""))
        try:
            yield path.relative_to(self.root).as_posix()
        finally:
            if before is None:
                path.unlink()
            else:
                path.write_text(before)

    def add_line(self, path, line):
        return self.planted(path, lambda text: text + line + "\n")

    def assert_fails(self, check, *needles):
        code, out = run(check, self.root)
        self.assertNotEqual(code, 0, f"{check} passed:\n{out}")
        for needle in needles:
            self.assertIn(needle, out)

    def test_tree_as_it_stands_passes(self):
        for check in CHECKS:
            with self.subTest(check=check):
                code, out = run(check, self.root)
                self.assertEqual(code, 0, out)

    def test_engine_upward_include_in_every_form(self):
        # fourier is the engine's lowest line: any include of analysis from it
        # points up, and no allow line covers the pair.
        header = self.first("engine/analysis", ".h").name
        forms = {
            "angle brackets": f"#include <engine/analysis/{header}>",
            "relative path": f'#include "../analysis/{header}"',
            "spaced directive": f'  #  include "engine/analysis/{header}"',
        }
        for form, line in forms.items():
            with self.subTest(form=form), self.add_line(self.first("engine/fourier", ".cpp"), line) as name:
                self.assert_fails("check_engine_layers.py", "engine/fourier includes engine/analysis", name)

    def test_engine_include_in_same_folder_form_resolves(self):
        # A bare name resolves beside the file: it stays inside its folder.
        header = self.first("engine/fourier", ".h").name
        with self.add_line(self.first("engine/fourier", ".cpp"), f'#include "{header}"'):
            code, out = run("check_engine_layers.py", self.root)
            self.assertEqual(code, 0, out)

    @contextlib.contextmanager
    def allowed_pair(self, ceiling, listed, includes):
        """The copy as it would stand with fourier -> analysis still allowed:
        its ceiling in the check, its allow line and that many upward
        includes in one fourier file (whose name it yields)."""
        header = self.first("engine/analysis", ".h").name
        ceiling_line = lambda text: text.replace("CEILING = {}", f'CEILING = {{("fourier", "analysis"): {ceiling}}}')
        lines = "".join(f'#include "engine/analysis/{header}"\n' for _ in range(includes))
        with self.planted(self.root / "docs/check_engine_layers.py", ceiling_line), \
                self.add_line(self.root / "engine/layering_allow.txt", f"fourier -> analysis  {listed}  a reason"), \
                self.planted(self.first("engine/fourier", ".cpp"), lambda text: text + lines) as name:
            yield name

    def test_engine_extra_include_on_allowed_pair(self):
        with self.allowed_pair(ceiling=1, listed=1, includes=2) as name:
            self.assert_fails("check_engine_layers.py", "fourier -> analysis has", "more than the", name)

    def test_engine_fewer_includes_on_allowed_pair_passes_with_a_note(self):
        with self.allowed_pair(ceiling=2, listed=2, includes=1):
            code, out = run("check_engine_layers.py", self.root)
            self.assertEqual(code, 0, out)
            self.assertIn("fourier -> analysis is down to", out)

    def test_engine_allow_lines_need_count_and_reason(self):
        allow = self.root / "engine/layering_allow.txt"
        header = self.first("engine/analysis", ".h").name
        cases = {
            "no reason": "fourier -> analysis  1",
            "no count": "fourier -> analysis  the buffers read the analysis",
        }
        for case, line in cases.items():
            with self.subTest(case=case), self.add_line(allow, line), \
                    self.add_line(self.first("engine/fourier", ".cpp"), f"#include <engine/analysis/{header}>"):
                self.assert_fails("check_engine_layers.py", "expected 'from -> to  count  reason'")

    def test_engine_new_allow_line_does_not_admit_an_upward_include(self):
        allow = self.root / "engine/layering_allow.txt"
        header = self.first("engine/analysis", ".h").name
        with self.add_line(allow, "fourier -> analysis  1  the buffers read the analysis"), \
                self.add_line(self.first("engine/fourier", ".cpp"), f"#include <engine/analysis/{header}>"):
            self.assert_fails("check_engine_layers.py", "fourier -> analysis is a new upward pair")

    def test_engine_raised_count_does_not_admit_more_includes(self):
        with self.allowed_pair(ceiling=1, listed=2, includes=2):
            self.assert_fails("check_engine_layers.py", "fourier -> analysis allows", "more than the")

    def test_engine_allow_line_whose_includes_have_gone(self):
        with self.add_line(self.root / "engine/layering_allow.txt", "snap -> analysis  1  a reason"):
            self.assert_fails("check_engine_layers.py", "snap -> analysis no longer points up")

    def test_library_include_the_links_do_not_give(self):
        engine_header = "engine/" + self.first("engine/analysis", ".h").relative_to(self.root / "engine").as_posix()
        plots_header = self.first("plots/curves", ".h").relative_to(self.root).as_posix()
        cases = {
            "quoted upward": ("core/math", f'#include "{engine_header}"', "which core does not link"),
            "angle upward": ("catalog", f"#include <{engine_header}>", "which catalog does not link"),
            "relative upward": ("expr", f'#include "../{engine_header}"', "which expr does not link"),
            # ui and plots stand on one line of the diagram, but ui links no plots
            "sideways": ("ui/documents", f"#include <{plots_header}>", "which ui does not link"),
        }
        for case, (folder, line, needle) in cases.items():
            with self.subTest(case=case), self.add_line(self.first(folder, ".cpp"), line) as name:
                self.assert_fails("check_library_includes.py", name, needle)

    def test_device_layer_reaching_the_whole_context(self):
        cases = {
            "directly": ('#include "engine/context/thread.h"', "includes engine/context/thread.h"),
            "through a header": ('#include "engine/context/expr_binding.h"',
                                 "reaches engine/context/thread.h through engine/context/expr_binding.h"),
        }
        for case, (line, needle) in cases.items():
            with self.subTest(case=case), self.add_line(self.first("devices/poly", ".cpp"), line) as name:
                self.assert_fails("check_library_includes.py", name, needle)

    def test_solver_reaching_the_whole_context(self):
        cases = {
            "directly": ('#include "engine/context/thread.h"', "includes engine/context/thread.h"),
            "through a header": ('#include "engine/context/expr_binding.h"',
                                 "reaches engine/context/thread.h through engine/context/expr_binding.h"),
        }
        for case, (line, needle) in cases.items():
            for file in ("engine/solve/newton.cpp", "engine/op/gmin_stepping.cpp"):
                with self.subTest(case=case, file=file), self.add_line(self.root / file, line) as name:
                    self.assert_fails("check_library_includes.py", name, needle)

    def test_qt_linked_from_a_headless_library(self):
        cases = {
            "directly": ("engine/CMakeLists.txt", "target_link_libraries(orvx_engine PUBLIC Qt6::Core)", "orvx_engine"),
            "through the framework": ("tools/CMakeLists.txt", "target_link_libraries(orvx_tools PRIVATE orvx_gui)",
                                      "orvx_tools (tools) links Qt through orvx_gui"),
        }
        for case, (cmake, line, needle) in cases.items():
            with self.subTest(case=case), self.add_line(self.root / cmake, line):
                self.assert_fails("check_qt_links.py", needle, "is not a window library")

    def test_window_list_keeps_to_what_links_qt(self):
        with self.add_line(self.root / "docs/window_libraries.txt", "orvx_core  not a window library"):
            self.assert_fails("check_qt_links.py", "orvx_core no longer links Qt")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
