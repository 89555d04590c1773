#!/usr/bin/env python3
"""Reads a spooler task file with Python's own XML parser, independently of the writer,
checks its archive framing and bookkeeping attributes, and prints the task as JSON."""
import json
import sys
import xml.etree.ElementTree as ET


def fail(text):
    print(json.dumps({"error": text}))
    sys.exit(1)


def attrs(el, expected):
    got = list(el.attrib.items())
    if got != expected:
        fail(f"{el.tag}: attributes {got}, expected {expected}")


def child_tags(el):
    return [c.tag for c in el]


def guid(el):
    if child_tags(el) != ["Data1", "Data2", "Data3", "Data4"]:
        fail(f"{el.tag}: members {child_tags(el)}")
    d4 = el.find("Data4")
    if d4.find("count").text != "8" or len(d4.findall("item")) != 8:
        fail("Data4 is not eight bytes")
    items = [int(i.text) for i in d4.findall("item")]
    if any(b < 0 or b > 255 for b in items):
        fail("Data4 byte out of range")
    return {"Data1": int(el.find("Data1").text), "Data2": int(el.find("Data2").text),
            "Data3": int(el.find("Data3").text), "Data4": items}


def text(el):
    return el.text or ""


def main(path):
    raw = open(path, "rb").read()
    if b"\r" in raw:
        fail("carriage return in a binary-mode archive")
    lines = raw.split(b"\n")
    # Texts are the writer's bytes: an ASCII file declares UTF-8, any other the code page
    # its bytes are in; the parser below refuses a file whose bytes are not what it declares.
    encoding = "UTF-8" if all(b < 0x80 for b in raw) else "ISO-8859-15"
    if lines[0] != b'<?xml version="1.0" encoding="' + encoding.encode() + b'" standalone="yes" ?>' or \
            lines[1] != b"<!DOCTYPE boost_serialization>":
        fail("archive header")
    try:
        root = ET.fromstring(raw)
    except ET.ParseError as error:
        fail(f"not well-formed: {error}")
    if root.tag != "boost_serialization":
        fail("root element")
    attrs(root, [("signature", "serialization::archive"), ("version", "4")])
    if child_tags(root) != ["task"]:
        fail(f"items {child_tags(root)}")
    task = root.find("task")
    attrs(task, [("class_id", "0"), ("tracking_level", "0"), ("version", "1")])
    px = task.find("px")
    key = px.get("class_name")
    attrs(px, [("class_id", "1"), ("class_name", key), ("tracking_level", "1"), ("version", "0"),
               ("object_id", "_0")])
    base = px.find("Task")
    attrs(base, [("class_id", "2"), ("tracking_level", "0"), ("version", "0")])
    if child_tags(base) != ["id", "Descriptor", "state", "history"]:
        fail(f"Task members {child_tags(base)}")
    attrs(base.find("id"), [("class_id", "3"), ("tracking_level", "0"), ("version", "0")])
    history = base.find("history")
    attrs(history, [("class_id", "4"), ("tracking_level", "0"), ("version", "0")])
    if history.find("item_version").text != "0":
        fail("history item_version")
    if int(history.find("count").text) != len(history.findall("item")):
        fail("history count")
    out = {"exportKey": key, "id": guid(base.find("id")), "Descriptor": text(base.find("Descriptor")),
           "state": int(base.find("state").text), "historyCount": int(history.find("count").text)}
    if key == "export_::TransferTask":
        if child_tags(px) != ["Task", "transfertFileList", "destinationServerName", "deleteAfterTransfert",
                              "https", "destination_http_Post"]:
            fail(f"transfer members {child_tags(px)}")
        lst = px.find("transfertFileList")
        attrs(lst, [("class_id", "5"), ("tracking_level", "0"), ("version", "0")])
        if lst.find("item_version").text != "0":
            fail("list item_version")
        items = lst.findall("item")
        if int(lst.find("count").text) != len(items):
            fail("list count")
        files = []
        for n, item in enumerate(items):
            if n == 0:
                attrs(item, [("class_id", "6"), ("tracking_level", "1"), ("version", "0"), ("object_id", "_1")])
            else:
                attrs(item, [("class_id_reference", "6"), ("object_id", f"_{n + 1}")])
            names = ["sourceDirName", "sourceFileName", "destinationDirName", "destinationFileName"]
            if child_tags(item) != names:
                fail(f"file entry members {child_tags(item)}")
            files.append({k: text(item.find(k)) for k in names})
        out.update({"files": files, "destinationServerName": text(px.find("destinationServerName")),
                    "deleteAfterTransfert": int(px.find("deleteAfterTransfert").text),
                    "https": int(px.find("https").text),
                    "destination_http_Post": int(px.find("destination_http_Post").text)})
    elif key == "spooler::client::MessageTask":
        if child_tags(px) != ["Task", "idTask", "message"]:
            fail(f"message members {child_tags(px)}")
        attrs(px.find("idTask"), [])
        out.update({"idTask": guid(px.find("idTask")), "message": text(px.find("message"))})
    else:
        fail(f"unknown export key {key}")
    print(json.dumps(out, sort_keys=True))


main(sys.argv[1])
