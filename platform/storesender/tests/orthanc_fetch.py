#!/usr/bin/env python3
"""Downloads every instance a private Orthanc holds through its REST API:
orthanc_fetch.py HTTP_PORT OUT_DIR -> one file per instance, named by its Orthanc id;
prints the number of instances."""
import json
import os
import sys
import urllib.request

port, out = sys.argv[1], sys.argv[2]
base = f"http://127.0.0.1:{port}"
ids = json.load(urllib.request.urlopen(f"{base}/instances", timeout=30))
os.makedirs(out, exist_ok=True)
for i in ids:
    data = urllib.request.urlopen(f"{base}/instances/{i}/file", timeout=30).read()
    with open(os.path.join(out, i + ".dcm"), "wb") as f:
        f.write(data)
print(len(ids))
