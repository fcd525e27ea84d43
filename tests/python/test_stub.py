"""The type stub _qorv.pyi against the module it describes.

The stub is read with `ast` from beside the imported module (where the build copies it), and
compared with what the module registers: its names, the kind of each class member, the
overloads of each method in order with their parameter kinds and types, and return types.
"""
import ast
import datetime
import os
import re
import unittest

import _qorv

SOURCE_STUB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "module",
                           "_qorv.pyi")
STUB = os.path.join(os.path.dirname(_qorv.__file__), "_qorv.pyi")

POSITIONAL_ONLY, POSITIONAL_OR_KEYWORD, VAR_POSITIONAL, KEYWORD_ONLY, VAR_KEYWORD = (
    "positional-only", "positional-or-keyword", "*args", "keyword-only", "**kwargs")

# Values of each type a stub annotation names, for calling the module with them.
SAMPLES = {
    "float": [1.5, 2],
    "Dict[str, float]": [{"longitude": 1.0}],
    "Sequence[int]": [[2003, 10, 17, 12, 30, 30], (2003, 10, 17, 12, 30, 30)],
    "str": ["2003-10-17 12:30:30"],
    "bytes": [b"2003-10-17 12:30:30"],
    "datetime.datetime": [datetime.datetime(2003, 10, 17, 12, 30, 30)],
    "datetime.date": [datetime.date(2003, 10, 17)],
    "datetime.time": [datetime.time(12, 30, 30)],
}


# ----- the module's side: pybind11 signatures in the docstrings -----

def split_top_level(text):
    """Splits at the commas that are not inside brackets."""
    parts, depth, current = [], 0, ""
    for char in text:
        if char in "[(":
            depth += 1
        elif char in "])":
            depth -= 1
        if char == "," and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += char
    if current.strip():
        parts.append(current.strip())
    return parts


def runtime_type(text):
    """A pybind11 type as the stub spells it: `int[6]` is an int, `_qorv.X` is X."""
    return re.sub(r"\bint\[\d+\]", "int", text.replace("_qorv.", ""))


def parse_signature(signature):
    """`name(self: T, arg0: U, **kwargs) -> R` into ([(kind, name, type)], return type)."""
    head, ret = signature.rsplit(" -> ", 1)
    params_text = head[head.index("(") + 1:head.rindex(")")]
    params, keyword_only = [], False
    for param in split_top_level(params_text):
        if param == "*":
            keyword_only = True
            continue
        name, _, annotation = param.partition(": ")
        annotation = annotation.split(" = ")[0]
        if name.startswith("**"):
            params.append((VAR_KEYWORD, name[2:], None))
        elif name.startswith("*"):
            params.append((VAR_POSITIONAL, name[1:], None))
            keyword_only = True
        elif keyword_only:
            params.append((KEYWORD_ONLY, name, runtime_type(annotation)))
        elif name.startswith("arg") and name[3:].isdigit():
            # pybind11 names an argument argN when it has no name: it can only be positional
            params.append((POSITIONAL_ONLY, name, runtime_type(annotation)))
        else:
            params.append((POSITIONAL_OR_KEYWORD, name, runtime_type(annotation)))
    return params, runtime_type(ret.strip())


def runtime_overloads(function):
    """The signatures of a pybind11 function, in the order it tries them."""
    lines = function.__doc__.splitlines()
    if len(lines) > 1 and lines[1] == "Overloaded function.":
        name = lines[0].split("(")[0]
        prefixes = [f"{i}. {name}(" for i in range(1, len(lines))]
        signatures = [line.split(". ", 1)[1] for line in lines
                      if any(line.startswith(prefix) for prefix in prefixes)]
    else:
        signatures = [lines[0]]
    return [parse_signature(signature) for signature in signatures]


def runtime_kind(value):
    if type(value).__name__ == "pybind11_static_property":
        return "attribute"
    if isinstance(value, property):
        return "property"
    return "method"


def member_kind(cls, name):
    """The kind of the class's own member, or None."""
    return runtime_kind(vars(cls)[name]) if name in vars(cls) else None


def runtime_members(cls):
    return {name: value for name, value in vars(cls).items()
            if not name.startswith("__") or name == "__init__"}


# ----- the stub's side -----

def decorator_names(function):
    return [ast.unparse(decorator) for decorator in function.decorator_list]


def stub_kind(nodes):
    if isinstance(nodes[0], ast.AnnAssign):
        return "attribute"
    if "property" in decorator_names(nodes[0]):
        return "property"
    return "method"


def stub_parameters(function):
    """[(kind, name, annotation node)] after `self`, and the name of the first parameter."""
    arguments = function.args
    params = [(POSITIONAL_ONLY, a.arg, a.annotation) for a in arguments.posonlyargs]
    for a in arguments.args:
        # The older spelling of a positional-only parameter: a name with two leading
        # underscores.
        if a.arg.startswith("__") and not a.arg.endswith("__"):
            params.append((POSITIONAL_ONLY, a.arg[2:], a.annotation))
        else:
            params.append((POSITIONAL_OR_KEYWORD, a.arg, a.annotation))
    if arguments.vararg:
        params.append((VAR_POSITIONAL, arguments.vararg.arg, arguments.vararg.annotation))
    params += [(KEYWORD_ONLY, a.arg, a.annotation) for a in arguments.kwonlyargs]
    if arguments.kwarg:
        params.append((VAR_KEYWORD, arguments.kwarg.arg, arguments.kwarg.annotation))
    first = params.pop(0)[1] if params else None
    return params, first


def union_members(annotation):
    """The alternatives of Union[...] or a | b, else the annotation alone."""
    if isinstance(annotation, ast.BinOp) and isinstance(annotation.op, ast.BitOr):
        return union_members(annotation.left) + union_members(annotation.right)
    if isinstance(annotation, ast.Subscript) and ast.unparse(annotation.value) == "Union":
        elements = annotation.slice
        elements = elements.elts if isinstance(elements, ast.Tuple) else [elements]
        return [member for element in elements for member in union_members(element)]
    return [annotation]


def covers(annotation, runtime):
    """True when the stub's annotation admits what the module's type names."""
    if annotation is None:
        return False
    wanted = ast.dump(ast.parse(runtime, mode="eval").body)
    for member in union_members(annotation):
        if ast.dump(member) == wanted:
            return True
        # A sequence parameter: the module takes any sequence where it says List.
        text = ast.unparse(member)
        if runtime.startswith("List[") and text == "Sequence[" + runtime[5:]:
            return True
    return False


def same_type(annotation, runtime):
    return (annotation is not None
            and ast.dump(annotation) == ast.dump(ast.parse(runtime, mode="eval").body))


def without_qualifier(annotation):
    """The type inside Final[...] or ClassVar[...]."""
    if (isinstance(annotation, ast.Subscript)
            and ast.unparse(annotation.value) in ("Final", "ClassVar")):
        return annotation.slice
    return annotation


def value_has_type(value, annotation):
    text = ast.unparse(annotation)
    if text == "str":
        return isinstance(value, str)
    if text == "List[str]":
        return isinstance(value, list) and all(isinstance(item, str) for item in value)
    raise AssertionError(f"no check for an attribute of type {text}")


def method_override_type(runtime):
    """The stub's type of a property that a subclass replaces with a method the module calls:
    the value, or that method."""
    return f"Union[{runtime}, Callable[[], {runtime}]]"


def module_calls_method_override(cls, member):
    """True when the property's getter, on a subclass defining `member` as a method, returns
    what that method returns."""
    subclass = type("MethodOverride", (cls,), {member: lambda self: "from the override"})
    try:
        return vars(cls)[member].fget(subclass()) == "from the override"
    except (RuntimeError, TypeError):
        return False


class Stub:
    def __init__(self, path):
        with open(path, encoding="utf-8") as f:
            self.tree = ast.parse(f.read(), filename=path)
        self.classes = {node.name: node for node in self.tree.body
                        if isinstance(node, ast.ClassDef)}
        self.attributes = {node.target.id: node for node in self.tree.body
                           if isinstance(node, ast.AnnAssign)}
        self.functions = [node.name for node in self.tree.body
                          if isinstance(node, (ast.FunctionDef, ast.AsyncFunctionDef))]

    def members(self, class_name):
        """name -> the definitions of that name in the class body, in order."""
        found = {}
        for node in self.classes[class_name].body:
            if isinstance(node, ast.FunctionDef):
                found.setdefault(node.name, []).append(node)
            elif isinstance(node, ast.AnnAssign):
                found.setdefault(node.target.id, []).append(node)
        return found


class StubFile(unittest.TestCase):
    def test_the_build_puts_the_source_stub_beside_the_module(self):
        self.assertTrue(os.path.isfile(STUB), STUB)
        with open(STUB, "rb") as beside, open(SOURCE_STUB, "rb") as source:
            self.assertEqual(beside.read(), source.read())


class StubMatchesModule(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.stub = Stub(STUB)

    def test_module_names(self):
        public = {name for name in vars(_qorv) if not name.startswith("_")}
        self.assertEqual(set(self.stub.classes), public)
        self.assertEqual(set(self.stub.attributes), {"__version__"})
        self.assertEqual(self.stub.functions, [])
        self.assertTrue(value_has_type(_qorv.__version__,
                                       self.stub.attributes["__version__"].annotation))

    def test_bases(self):
        for name, node in self.stub.classes.items():
            with self.subTest(cls=name):
                runtime = [base.__name__ for base in getattr(_qorv, name).__bases__
                           if base.__module__ == "_qorv"]
                self.assertEqual([ast.unparse(base) for base in node.bases], runtime)

    def test_members_and_their_kinds(self):
        for name in self.stub.classes:
            cls = getattr(_qorv, name)
            stub_members = self.stub.members(name)
            with self.subTest(cls=name):
                self.assertEqual(sorted(stub_members), sorted(runtime_members(cls)))
            for member, value in runtime_members(cls).items():
                if member not in stub_members:
                    continue
                with self.subTest(cls=name, member=member):
                    self.assertEqual(stub_kind(stub_members[member]), runtime_kind(value))

    def test_class_attributes(self):
        for name in self.stub.classes:
            cls = getattr(_qorv, name)
            for member, nodes in self.stub.members(name).items():
                if stub_kind(nodes) != "attribute":
                    continue
                with self.subTest(cls=name, member=member):
                    annotation = nodes[0].annotation
                    # read-only on the class and on instances, so Final (or ClassVar)
                    self.assertIn(ast.unparse(annotation).split("[")[0], ("Final", "ClassVar"))
                    self.assertTrue(value_has_type(getattr(cls, member),
                                                   without_qualifier(annotation)))

    def test_properties(self):
        for name in self.stub.classes:
            cls = getattr(_qorv, name)
            for member, nodes in self.stub.members(name).items():
                if not stub_kind(nodes) == member_kind(cls, member) == "property":
                    continue
                with self.subTest(cls=name, member=member):
                    self.assertEqual(len(nodes), 1)
                    self.assertIsNone(vars(cls)[member].fset)
                    (_, runtime_return), = runtime_overloads(vars(cls)[member].fget)
                    returns = nodes[0].returns
                    if same_type(returns, runtime_return):
                        continue
                    # Wider only where a subclass's method takes the property's place.
                    self.assertTrue(same_type(returns, method_override_type(runtime_return)),
                                    f"{ast.unparse(returns)} != {runtime_return}")
                    self.assertTrue(module_calls_method_override(cls, member),
                                    f"{ast.unparse(returns)}, but the module calls no "
                                    "method override")

    def test_method_overloads_in_order(self):
        for name in self.stub.classes:
            cls = getattr(_qorv, name)
            for member, nodes in self.stub.members(name).items():
                # a member missing at run time or of another kind fails the test above
                if not stub_kind(nodes) == member_kind(cls, member) == "method":
                    continue
                runtime = runtime_overloads(vars(cls)[member])
                with self.subTest(cls=name, member=member):
                    self.assertEqual(len(nodes), len(runtime), "overload count")
                    for node in nodes:
                        self.assertEqual("overload" in decorator_names(node), len(nodes) > 1,
                                         f"@overload on line {node.lineno}")
                for index, (node, (runtime_params, runtime_return)) in enumerate(
                        zip(nodes, runtime), start=1):
                    with self.subTest(cls=name, member=member, overload=index):
                        params, first = stub_parameters(node)
                        self.assertEqual(first, "self")
                        self.assertEqual(runtime_params[0][1], "self")
                        self.assertEqual([(kind, name) for kind, name, _ in params],
                                         [(kind, name) for kind, name, _ in runtime_params[1:]])
                        for (kind, param, annotation), (_, _, wanted) in zip(
                                params, runtime_params[1:]):
                            if wanted is not None:
                                self.assertTrue(covers(annotation, wanted),
                                                f"{param}: {ast.unparse(annotation)} does not "
                                                f"admit {wanted}")
                        self.assertTrue(same_type(node.returns, runtime_return),
                                        f"returns {ast.unparse(node.returns)}, "
                                        f"module says {runtime_return}")


class StubTypesAreAccepted(unittest.TestCase):
    """Every type a parameter of the stub names is taken by the module, in that overload."""

    def test_each_annotated_type(self):
        stub = Stub(STUB)
        for class_name in stub.classes:
            for member, nodes in stub.members(class_name).items():
                if stub_kind(nodes) != "method" or not hasattr(getattr(_qorv, class_name),
                                                               member):
                    continue
                for index, node in enumerate(nodes, start=1):
                    params, _ = stub_parameters(node)
                    for kind, param, annotation in params:
                        for member_type in union_members(annotation):
                            text = ast.unparse(member_type)
                            with self.subTest(cls=class_name, method=member, overload=index,
                                              param=param, type=text):
                                self.assertIn(text, SAMPLES, "a sample value is missing")
                                for sample in SAMPLES[text]:
                                    method = getattr(getattr(_qorv, class_name)(), member)
                                    try:
                                        if kind == VAR_KEYWORD:
                                            method(longitude=sample)
                                        else:
                                            method(sample)
                                    except TypeError as error:
                                        self.fail(f"{sample!r} refused: {error}")


if __name__ == "__main__":
    unittest.main()
