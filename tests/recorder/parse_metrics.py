#!/usr/bin/env python3
"""Parses Prometheus text from standard input with Prometheus's own client
parser and prints each sample as name{label=value,...} value, labels
sorted; fails on text the parser refuses."""
import sys

from prometheus_client.parser import text_string_to_metric_families

for family in text_string_to_metric_families(sys.stdin.read()):
    for s in family.samples:
        labels = ",".join(f"{k}={v}" for k, v in sorted(s.labels.items()))
        print(f"{s.name}{{{labels}}} {float(s.value)!r}")
