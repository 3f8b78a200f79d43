#!/usr/bin/env python3
"""Prints the patient/study/series/image tree of a folder's DICOM files the way
`dicom-probe dicomdir FOLDER` prints it, computed independently from dcmdump's view of each
file: files are collected folder by folder (files by name ignoring case, ties by bytes, then
sub-folders in ordinal order), filed by the grouping keys (patient: name and ID; study: date,
ID, instance UID, description; series: modality, instance UID, number, rows, columns), series
kept in series-number order and images in instance-number order (read as unsigned 32-bit),
both by pairwise swaps after each insertion.

    dicomdir_tree_from_dcmdump.py FOLDER
"""
import os
import re
import subprocess
import sys

folder = sys.argv[1]


def collect(path, prefix):
    entries = sorted(os.listdir(path), key=lambda n: (n.lower(), n.encode()))
    files, folders = [], []
    for name in entries:
        full = os.path.join(path, name)
        if name.upper() in ("DICOMDIR", "DICOMDIR.OLD"):
            continue
        if os.path.isdir(full) and not os.path.islink(full):
            folders.append(name)
        elif os.path.isfile(full):
            files.append(prefix + name)
    for name in sorted(folders):
        files += collect(os.path.join(path, name), prefix + name + "\\")
    return files


def values(path):
    dump = subprocess.run(["dcmdump", "-q", "+L", "+sd", path], capture_output=True, text=True).stdout
    found = {}
    for line in dump.splitlines():
        m = re.match(r"^\(([0-9a-f]{4}),([0-9a-f]{4})\) (\S\S) (.*?)\s+#", line)
        if m and (m.group(1), m.group(2)) not in found:
            value = m.group(4)
            if value.startswith("[") and value.endswith("]"):
                value = value[1:-1]
            elif value.startswith("(no value"):
                value = ""
            found[(m.group(1), m.group(2))] = value.strip()
    return lambda tag: found.get(tuple(tag.lower().split(",")), "")


def leading_int(text):
    m = re.match(r"\s*([+-]?\d+)", text)
    return int(m.group(1)) if m else 0


def place_last(records, key):
    last = len(records) - 1
    for i in range(last):
        if key(records[i]) > key(records[last]):
            records[i], records[last] = records[last], records[i]


patients = []
for relative in collect(folder, ""):
    v = values(os.path.join(folder, relative.replace("\\", "/")))
    if not v("0028,0010"):
        continue
    keys = {
        "patient": (v("0010,0010"), v("0010,0020")),
        "study": (v("0008,0020"), v("0020,0010"), v("0020,000d"), v("0008,1030")),
        "series": (v("0008,0060"), v("0020,000e"), v("0020,0011"), v("0028,0010"), v("0028,0011")),
    }
    image = {"path": relative, "instance": leading_int(v("0020,0013"))}
    patient = next((p for p in patients if p["keys"] == keys["patient"]), None)
    if not patient:
        patient = {"keys": keys["patient"], "studies": []}
        patients.append(patient)
    study = next((s for s in patient["studies"] if s["keys"] == keys["study"]), None)
    if not study:
        study = {"keys": keys["study"], "series": []}
        patient["studies"].append(study)
    series = next((s for s in study["series"] if s["keys"] == keys["series"]), None)
    if series:
        series["images"].append(image)
        place_last(series["images"], lambda i: i["instance"] & 0xFFFFFFFF)
    else:
        study["series"].append({"keys": keys["series"], "description": v("0008,103e"), "images": [image]})
        place_last(study["series"], lambda s: leading_int(s["keys"][2]))

for patient in patients:
    print("\t".join(["PATIENT", *patient["keys"]]))
    for study in patient["studies"]:
        date, sid, uid, description = study["keys"]
        print("\t".join(["STUDY", date, sid, uid, description]))
        for series in study["series"]:
            modality, uid, number = series["keys"][:3]
            print("\t".join(["SERIES", number, modality, uid, series["description"]]))
            for image in series["images"]:
                print("\t".join(["IMAGE", image["path"], str(image["instance"])]))
