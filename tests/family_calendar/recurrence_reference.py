#!/usr/bin/env python3
"""Random calendar series and their days, decided with Python's datetime alone.

Prints one JSON object per case: the timing, the day, whether the item occurs on it and the
occurrence number. The seed is the first argument, the number of series the second.
"""
import datetime
import json
import random
import sys

seed = int(sys.argv[1]) if len(sys.argv) > 1 else 1
count = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
rng = random.Random(seed)
recurrences = ["daily", "weekdays", "weekly", "none", "monthly", None]

for _ in range(count):
    start = datetime.date(2020, 1, 1) + datetime.timedelta(days=rng.randrange(0, 3650))
    timing = {"date": start.isoformat()}
    recurrence = rng.choice(recurrences)
    if recurrence is not None:
        timing["recurrence"] = recurrence
    if rng.random() < 0.6:
        timing["until"] = (start + datetime.timedelta(days=rng.randrange(-10, 400))).isoformat()
    day = start + datetime.timedelta(days=rng.randrange(-20, 420))
    text = day.isoformat()
    occurs = day >= start and ("until" not in timing or text <= timing["until"])
    if occurs:
        if recurrence == "daily":
            pass
        elif recurrence == "weekdays":
            occurs = day.isoweekday() <= 5
        elif recurrence == "weekly":
            occurs = day.isoweekday() == start.isoweekday()
        else:
            occurs = text == timing["date"]
    days = (day - start).days
    if recurrence == "none":
        number = 0
    elif recurrence == "weekly":
        number = int(days / 7)  # toward zero
    else:
        number = days
    print(json.dumps({"timing": timing, "day": text, "occurs": occurs, "occurrence": number}))
