#!/usr/bin/env python3
"""Writes a host that refers to every public member of every class the DLLs export.

Usage: Exports.py OUTPUT HEADER... -- CLANG ARGUMENTS...
A member that a header declares but no DLL defines then fails to link. The references sit in a function that is
never called, so the host only has to link, not to call everything.
"""
import json
import re
import subprocess
import sys


def top_level_declarations(stream):
    """Yields the text of each declaration at the top of clang's JSON dump, which is too big to load at once."""
    chunk = []
    for line in stream:
        if line.startswith("    {"):
            chunk = [line]
        elif chunk:
            chunk.append(line)
            if line.rstrip() in ("    }", "    },"):
                yield "".join(chunk).rstrip().rstrip(",")
                chunk = []


def imported(declaration):
    return any(child.get("kind") == "DLLImportAttr" for child in declaration.get("inner", []))


def exports(declaration, scope=""):
    """The complete classes and the C++ functions marked for import, with their qualified names."""
    kind, name = declaration.get("kind"), declaration.get("name", "")
    if kind == "NamespaceDecl" or (kind == "CXXRecordDecl" and declaration.get("completeDefinition")):
        if kind == "CXXRecordDecl" and imported(declaration):
            yield scope + name, declaration
        for child in declaration.get("inner", []):
            if child.get("kind") in ("NamespaceDecl", "CXXRecordDecl") and not child.get("isImplicit"):
                yield from exports(child, f"{scope}{name}::")
    elif kind == "FunctionDecl" and imported(declaration) and declaration.get("mangledName", "").startswith("__Z"):
        # Reserved names are the C runtime's own.
        if not name.startswith("_"):
            yield scope + name, declaration


def parameters(function, cls="", nested=()):
    types = [qualify(p["type"]["qualType"], cls, nested) for p in function.get("inner", [])
             if p.get("kind") == "ParmVarDecl"]
    return ", ".join(f"Any<{t}>()" for t in types)


def qualify(type_name, cls, nested):
    """Qualifies the class's own nested names, which the dump writes as the class's members see them."""
    return re.sub(r"(?<![\w:])(" + "|".join(nested) + r")\b", cls + r"::\1", type_name) if nested else type_name


def references(cls, record):
    members = record.get("inner", [])
    nested = [m["name"] for m in members if m.get("name") and m.get("kind") in
              ("CXXRecordDecl", "EnumDecl", "TypedefDecl", "TypeAliasDecl") and not m.get("isImplicit")]
    abstract = record.get("definitionData", {}).get("isAbstract", False)
    access = "private" if record.get("tagUsed") == "class" else "public"
    for member in members:
        kind = member.get("kind")
        if kind == "AccessSpecDecl":
            access = member["access"]
        if access != "public" or member.get("isImplicit") or member.get("explicitlyDeleted"):
            continue
        if kind == "VarDecl" and member.get("storageClass") == "static" and not member.get("constexpr"):
            yield f"Take(&{cls}::{member['name']});"
            continue
        if kind not in ("CXXMethodDecl", "CXXConstructorDecl", "CXXDestructorDecl", "CXXConversionDecl"):
            continue
        # What the class defines inline, or leaves to others, is not the DLL's to export.
        if member.get("pure") or member.get("explicitlyDefaulted") or any(
                child.get("kind") == "CompoundStmt" for child in member.get("inner", [])):
            continue
        arguments = parameters(member, cls, nested)
        const = " const" in member["type"]["qualType"].rsplit(")", 1)[-1]
        object_ = f"Any<{'const ' if const else ''}{cls}&>()"
        if kind == "CXXConstructorDecl":
            # An abstract class cannot be made here; its constructors are reached through the classes below it.
            if not abstract:
                yield f"new (Any<void*>()) {cls}({arguments});"
        elif kind == "CXXDestructorDecl":
            yield f"{object_}.{cls}::~{cls.split('::')[-1]}();"
        elif member.get("storageClass") == "static":
            yield f"{cls}::{member['name']}({arguments});"
        else:
            # A qualified call names the function itself, where a pointer to a virtual member would not.
            yield f"{object_}.{cls}::{member['name']}({arguments});"


def main():
    split = sys.argv.index("--")
    output, headers, clang = sys.argv[1], sys.argv[2:split], sys.argv[split + 1:]
    includes = "".join(f"#include <{header}>\n" for header in headers)
    dump = subprocess.Popen(clang + ["-fsyntax-only", "-Xclang", "-ast-dump=json", "-x", "c++", "-"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    dump.stdin.write(includes)
    dump.stdin.close()
    lines, count = [], 0
    for text in top_level_declarations(dump.stdout):
        if '"DLLImportAttr"' in text and re.search(r'"kind": "(CXXRecord|Namespace|Function)Decl"', text[:200]):
            for name, declaration in exports(json.loads(text)):
                lines.append(f"    // {name}")
                found = [f"{name}({parameters(declaration)});"] if declaration["kind"] == "FunctionDecl" else \
                    references(name, declaration)
                for line in found:
                    lines.append(f"    case {count}: {line} break;")
                    count += 1
    if dump.wait() != 0:
        sys.exit("clang could not read the installed headers")
    if not count:
        sys.exit("no exported member found in clang's dump")
    with open(output, "w") as file:
        file.write(f"""// Generated from the installed headers: a reference to each exported member.
{includes}#include <new>

// Seen from outside, so that the compiler cannot know it is null and drop the calls.
void* g_nothing;

namespace {{
template <class T> T Any() {{ return static_cast<T&&>(*static_cast<std::remove_reference_t<T>*>(g_nothing)); }}
template <class T> void Take(const T& t) {{ asm volatile("" : : "g"(&t) : "memory"); }}
}}

// Each reference has a case of its own, so that one that never returns does not hide those after it.
void ReferToEveryExport(int which)
{{
    switch (which) {{
{chr(10).join(lines)}
    }}
}}

// Running shows that the DLLs load with all of these imports bound.
int main(int argc, char**)
{{
    if (argc < 0)
        ReferToEveryExport(argc);
    return 0;
}}
""")


main()
