-- title: Level funnel per mode
-- about: Players (installations) who started, finished and failed each level.
-- about: A name ending in "_r" is a mega-ramp level; the other level events belong to the mode last chosen on the
-- about: mode screen before them (1: free drive, any other: career). Finishing or failing a level counts as starting it.
-- chart: bars
-- split: mode
-- labels: level
SELECT
  mode,
  toUInt32OrZero(level) AS level,
  uniqExact(queue) AS started,
  uniqExactIf(queue, kind = 'complete') AS finished,
  uniqExactIf(queue, kind = 'fail') AS failed
FROM
(
  SELECT queue, name, level, mode,
    multiIf(name IN ('level_complete', 'level_complete_r'), 'complete',
            name IN ('level_fail', 'level_fail_r'), 'fail', 'start') AS kind
  FROM
  (
    SELECT
      queue,
      arrayMap(e -> e.2, evs) AS names,
      arrayMap(e -> e.3, evs) AS values,
      arrayFilter((v, n) -> n = 'SelectMode', values, names) AS chosen,
      arrayCumSum(arrayMap(n -> toUInt32(n = 'SelectMode'), names)) AS lastChoice,
      arrayMap((n, c) -> if(endsWith(n, '_r'), 'mega ramp', if(c > 0 AND chosen[c] = '1', 'free drive', 'career')),
               names, lastChoice) AS modes
    FROM
    (
      SELECT queue, arraySort(groupArray((seq, name, value))) AS evs
      FROM
      (
        -- each (queue, seq) once
        SELECT queue, seq, any(event) AS name,
          any(if(event = 'SelectMode', param_values[indexOf(param_keys, 'GameMode')],
                 param_values[indexOf(param_keys, 'level_index')])) AS value
        FROM events
        WHERE event IN ('SelectMode', 'level_start', 'level_start_r', 'level_complete', 'level_complete_r',
                        'level_fail', 'level_fail_r')
        GROUP BY queue, seq
      )
      GROUP BY queue
    )
  )
  ARRAY JOIN names AS name, values AS level, modes AS mode
  WHERE name != 'SelectMode'
)
GROUP BY mode, level
ORDER BY mode = 'career' DESC, mode = 'mega ramp' DESC, mode, level
