#!/usr/bin/env bash
echo "not built yet" >&2
exit 1
