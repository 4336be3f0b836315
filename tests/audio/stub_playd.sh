#!/bin/sh
# Stands in for the playback process: notes the state file it was asked to follow.
echo "$1" >> "$ONDRIX_STUB_PLAYD_LOG"
