-- title: Day-1 and day-7 return
-- about: Of the players (installations) whose first day is at least 1 (or 7) days before the last day stored, those who
-- about: played again exactly 1 (or 7) days after their first. Days are UTC days of the device's clock.
-- chart: bars
-- bars: players, returned
SELECT
  r.1 AS return_day,
  r.2 AS players,
  r.3 AS returned,
  if(r.2 = 0, 0, round(100 * r.3 / r.2, 1)) AS percent
FROM
(
  SELECT arrayJoin([
      ('day 1', countIf(first + 1 <= last), countIf(first + 1 <= last AND has(days, first + 1))),
      ('day 7', countIf(first + 7 <= last), countIf(first + 7 <= last AND has(days, first + 7)))]) AS r
  FROM
  (
    SELECT queue, min(day) AS first, groupUniqArray(day) AS days, (SELECT max(day) FROM events) AS last
    FROM events
    GROUP BY queue
  )
)
